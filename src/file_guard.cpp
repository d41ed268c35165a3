// What a command may open as a project and what it may create or write over.
#include "file_guard.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::file_guard {
namespace fs = std::filesystem;

namespace {

// The files SQLite keeps beside a database, named after it: the rollback journal, the write-ahead
// log and its index. Whatever stands under these names is read as part of that database.
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-journal", "-wal", "-shm"};

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

std::optional<struct stat> stat_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool same_stat(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
  return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

// The path with its links resolved as far as it exists and the rest made plain, so two spellings
// of a name that does not exist yet compare equal.
std::string normal(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  return (ec ? fs::path(path).lexically_normal() : p).string();
}

// The open project's file as SQLite named it, or nothing with no project open. A poisoned slot
// cannot say; the other rules still hold.
std::optional<std::string> open_project_path(DbState& db) {
  auto guard = db.lock();
  if (!guard.ok() || !guard->slot()) return std::nullopt;
  std::string path = guard->conn().file_path();
  if (path.empty()) return std::nullopt;
  return path;
}

bool is_open_project(const std::optional<std::string>& project, const std::string& path) {
  return project && (same_stat(stat_of(path), stat_of(*project)) || normal(path) == normal(*project));
}

// Whether `path` names a file SQLite keeps beside the open project: its name is the project's name
// and a companion suffix, however the folder is spelled or linked.
bool is_companion_of(const std::optional<std::string>& project, const std::string& path) {
  if (!project) return false;
  const std::string name = normal(path);
  for (std::string_view suffix : kCompanionSuffixes) {
    if (!name.ends_with(suffix)) continue;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    if (is_open_project(project, stem)) return true;
  }
  return false;
}

bool is_settings_file(Ctx& ctx, const std::string& path) {
  auto settings = settings::settings_path(ctx.app);
  if (!settings.ok()) return false;
  const std::string file = settings->string();
  // The settings are written whole to this name first and then moved over the file.
  const std::string written_through = file + ".tmp";
  const std::string name = normal(path);
  return same_stat(stat_of(path), stat_of(file)) || name == normal(file) || name == normal(written_through);
}

// Whether a link on the way to `path` goes through /proc (such as /dev/stdout, /proc/self/fd/1),
// whose links name whatever a process has open rather than a file the user chose.
bool goes_through_proc(const std::string& path) {
  fs::path current = path;
  for (int hop = 0; hop < 40; ++hop) {
    if (current.lexically_normal().string().starts_with("/proc/")) return true;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) return false;
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) return false;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return false;
}

// Whether the regular file at `path` begins as an SQLite database. Opened without blocking and
// examined through that descriptor, so a file swapped for a FIFO meanwhile is not read.
bool starts_as_database(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char head[kSqliteHeader.size()];
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
  }
  ::close(fd);
  return n == static_cast<ssize_t>(sizeof head) && std::string_view(head, sizeof head) == kSqliteHeader;
}

std::optional<db::FileContent> content_through(Result<Connection> conn) {
  if (!conn.ok()) return std::nullopt;
  auto content = db::content_of(*conn);
  if (!content.ok()) return std::nullopt;
  return *content;
}

// What an existing SQLite file holds, looked at through a read-only connection or, when a crashed
// writer left a hot journal that only a writer may roll back, through one that rolls it back as
// any reader of that file would; nothing when it cannot be read at all.
std::optional<db::FileContent> content_at(const std::string& path) {
  if (auto content = content_through(Connection::open_read_only(path))) return content;
  return content_through(Connection::open_existing(path));
}

std::optional<Refusal> check_kind_of_file(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Refusal::Folder;
  if (!S_ISREG(st.st_mode)) return Refusal::NotRegularFile;
  return std::nullopt;
}

std::string random_suffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(8, 'x');
  for (char& c : out) c = kLetters[generator() % kLetters.size()];
  return out;
}

}  // namespace

std::optional<Refusal> check_spelling(const std::string& path) {
  if (path.find('\0') != std::string::npos) return Refusal::HasNul;
  if (!path.starts_with('/')) return Refusal::NotAbsolute;
  return std::nullopt;
}

bool same_file(const std::string& a, const std::string& b) {
  if (a.find('\0') != std::string::npos || b.find('\0') != std::string::npos) return false;
  return same_stat(stat_of(a), stat_of(b));
}

void remove_companions(const std::string& path) {
  for (std::string_view suffix : kCompanionSuffixes) ::unlink((path + std::string(suffix)).c_str());
}

std::string describe(Refusal refusal, const std::string& path) {
  switch (refusal) {
    case Refusal::NotAbsolute:
      return "'" + path + "' is not a full path (one that begins with /)";
    case Refusal::HasNul:
      return "file name contained an unexpected NUL byte";
    case Refusal::OpenProject:
      return path + " is the open project";
    case Refusal::Companion:
      return path + " is a file SQLite keeps beside the open project";
    case Refusal::SettingsFile:
      return path + " is Quillory's settings file";
    case Refusal::Folder:
      return path + " is a folder";
    case Refusal::NotRegularFile:
      return path + " is not a regular file";
    case Refusal::Database:
      return path + " is a project file (an SQLite database)";
    case Refusal::OtherDatabase:
      return path + " is a database that is not a Quillory project";
    case Refusal::NotProject:
      return db::not_a_project_text(path);
  }
  return path;
}

std::string write_target(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target.string();
}

std::optional<Refusal> check_destination(Ctx& ctx, const std::string& path, Destination kind) {
  if (auto refused = check_spelling(path)) return refused;
  if (goes_through_proc(path)) return Refusal::NotRegularFile;
  const auto project = open_project_path(ctx.db);
  if (kind != Destination::NewProject && is_open_project(project, path)) return Refusal::OpenProject;
  if (is_companion_of(project, path)) return Refusal::Companion;
  if (is_settings_file(ctx, path)) return Refusal::SettingsFile;

  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A dangling link would be replaced by the new file, which is not what its name promised.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) return Refusal::NotRegularFile;
    return std::nullopt;
  }
  if (auto refused = check_kind_of_file(st)) return refused;
  const std::string target = write_target(path);
  if (!starts_as_database(target)) return std::nullopt;
  // A PDF never replaces a database; a new project replaces only a project or an empty database.
  if (kind == Destination::Pdf) return Refusal::Database;
  const auto content = content_at(target);
  if (content == db::FileContent::Project || content == db::FileContent::Empty) return std::nullopt;
  return Refusal::OtherDatabase;
}

std::optional<Refusal> check_project_to_open(Ctx& ctx, const std::string& path) {
  if (auto refused = check_spelling(path)) return refused;
  if (is_companion_of(open_project_path(ctx.db), path)) return Refusal::Companion;
  const auto st = stat_of(path);
  if (!st) return std::nullopt;
  if (auto refused = check_kind_of_file(*st)) return refused;
  if (st->st_size == 0) return Refusal::NotProject;
  // Not an SQLite file at all: the database layer says so in its own words.
  if (!starts_as_database(path)) return std::nullopt;
  const auto content = content_at(path);
  if (content == db::FileContent::Empty || content == db::FileContent::OtherDatabase) return Refusal::NotProject;
  return std::nullopt;
}

Result<FileBeside> FileBeside::create(const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + ".partial-" + random_suffix();
    // 0666 less the umask: the file a plain create would have made.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return FileBeside(std::move(name));
    }
    if (errno != EEXIST) return AppError::message(os_error_text(errno));
  }
  return AppError::message(os_error_text(EEXIST));
}

FileBeside::~FileBeside() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  remove_companions(path_);
}

int FileBeside::move_to(const std::string& target, bool keep_target_mode) {
  // A replaced file keeps its permissions, as if it had been written in place.
  if (const auto old = stat_of(target); keep_target_mode && old && S_ISREG(old->st_mode)) {
    if (::chmod(path_.c_str(), old->st_mode & 07777) != 0) return errno;
  }
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  path_.clear();
  return 0;
}

}  // namespace quillory::file_guard
