// settings.json: read whole, changed in memory, written whole.
#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory {

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

std::string os_error_text(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
    return os_error_text(ec.value());
  }
  return ec.message();
}

AppHandle AppHandle::for_identifier(const std::string& identifier) {
  AppHandle app;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    app.dir_ = std::filesystem::path(xdg) / identifier;
    return app;
  }
  const char* home = std::getenv("HOME");
  if (home && *home) {
    app.dir_ = std::filesystem::path(home) / ".local" / "share" / identifier;
    return app;
  }
  app.error_ = "neither XDG_DATA_HOME nor HOME names a home directory";
  return app;
}

AppHandle AppHandle::with_data_dir(std::filesystem::path dir) {
  AppHandle app;
  app.dir_ = std::move(dir);
  return app;
}

Result<std::filesystem::path> AppHandle::data_dir() const {
  if (!error_.empty()) return AppError::message(error_);
  return dir_;
}

namespace settings {

Result<std::filesystem::path> settings_path(const AppHandle& app) {
  auto dir = app.data_dir();
  if (!dir.ok()) return AppError::message("Cannot resolve app data dir: " + dir.error().text());
  return *dir / "settings.json";
}

Result<AppSettings> parse_file_text(const std::string& text) {
  std::string error;
  auto json = parse_json_unique_keys(text, error);
  AppSettings s;
  if (json) {
    if (auto err = read_with_defaults(*json, s)) {
      error = *err;
    } else {
      // A factor edited by hand outside the range would scale the window past use.
      if (s.ui_zoom) s.ui_zoom = std::clamp(*s.ui_zoom, kMinZoom, kMaxZoom);
      return s;
    }
  }
  return AppError::message("Failed to parse settings: " + error);
}

namespace {

// Far more than any recent list takes; a larger file is not the application's.
constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

// The whole file as bytes, or the reason it cannot be read. Only a regular file of a sane size
// is read: a FIFO would block the command thread until someone writes to it, and a device such as
// /dev/zero never ends. The path may lead there through a link, so the descriptor itself is
// examined, opened without waiting for a FIFO's writer. A folder opens but fails its first read
// (EISDIR), so it is reported rather than read as an empty file.
std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return os_error_text(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return os_error_text(err);
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    ::close(fd);
    return "not a regular file";
  }
  int err = 0;
  char buffer[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    // Counted as it is read, as the file may still grow after fstat.
    if (out.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
      err = EFBIG;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (err) return os_error_text(err);
  return std::nullopt;
}

}  // namespace

Result<AppSettings> load(const AppHandle& app) {
  QY_ASSIGN(auto path, settings_path(app));
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (ec) return AppSettings{};
  std::string text;
  if (auto failure = read_whole_file(path, text)) return AppError::message("Failed to read settings: " + *failure);
  if (!is_valid_utf8(text)) return AppError::message("Failed to read settings: stream did not contain valid UTF-8");
  return parse_file_text(text);
}

std::string to_file_text(const AppSettings& s) {
  nlohmann::ordered_json doc;
  doc["last_opened_path"] = s.last_opened_path ? nlohmann::ordered_json(*s.last_opened_path) : nullptr;
  auto recent = nlohmann::ordered_json::array();
  for (const auto& r : s.recent_projects) {
    nlohmann::ordered_json entry;
    entry["path"] = r.path;
    entry["title"] = r.title;
    entry["last_opened_at"] = r.last_opened_at;
    recent.push_back(std::move(entry));
  }
  doc["recent_projects"] = std::move(recent);
  doc["pdf_export_path"] = s.pdf_export_path ? nlohmann::ordered_json(*s.pdf_export_path) : nullptr;
  doc["ui_zoom"] = s.ui_zoom ? nlohmann::ordered_json(*s.ui_zoom) : nullptr;
  return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Writes the whole file beside its final name and moves it into place, so a failed or interrupted
// write never leaves a half-written settings.json behind.
Status write_whole_file(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return AppError::message("Failed to write settings: " + os_error_text(errno));
  std::size_t written = 0;
  int err = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return AppError::message("Failed to write settings: " + os_error_text(err));
  }
  return ok_status();
}

std::string unix_time_now() {
  const auto secs =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return std::to_string(secs < 0 ? 0 : secs);
}

void cap_recent(AppSettings& s) {
  if (s.recent_projects.size() > kMaxRecentProjects) s.recent_projects.resize(kMaxRecentProjects);
}

}  // namespace

Status save(const AppHandle& app, const AppSettings& s) {
  QY_ASSIGN(auto path, settings_path(app));
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return AppError::message("Failed to create settings dir: " + os_error_text(ec));
  return write_whole_file(path, to_file_text(s));
}

Status track_project(const AppHandle& app, const std::string& path, const std::string& title) {
  QY_ASSIGN(AppSettings s, load(app));
  const std::string now = unix_time_now();
  s.last_opened_path = path;
  std::erase_if(s.recent_projects, [&](const RecentProject& r) { return r.path == path; });
  s.recent_projects.insert(s.recent_projects.begin(), RecentProject{path, title, now});
  cap_recent(s);
  return save(app, s);
}

Status rename_project(const AppHandle& app, const std::string& old_path, const std::string& new_path,
                      const std::string& title) {
  QY_ASSIGN(AppSettings s, load(app));
  bool matched = false;
  for (auto& r : s.recent_projects) {
    if (r.path == old_path) {
      r.path = new_path;
      r.title = title;
      matched = true;
    }
  }
  if (!matched) {
    s.recent_projects.insert(s.recent_projects.begin(), RecentProject{new_path, title, unix_time_now()});
    cap_recent(s);
  }
  if (s.last_opened_path == old_path) s.last_opened_path = new_path;
  return save(app, s);
}

}  // namespace settings
}  // namespace quillory
