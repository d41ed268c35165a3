// Project files as a whole, the application settings commands, the overview query and the PDF and
// export-folder commands.
#include "commands/project.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base64.h"
#include "commands/characters.h"
#include "commands/scenes.h"
#include "commands/story_days.h"
#include "text.h"

namespace quillory::commands::project {
namespace fs = std::filesystem;

namespace {

constexpr const char* kWriteTitle = "INSERT OR REPLACE INTO project_meta (key, value) VALUES ('title', ?1)";
constexpr const char* kWriteSchemaVersion =
    "INSERT OR REPLACE INTO project_meta (key, value) VALUES ('schema_version', '1')";
constexpr const char* kReadTitle = "SELECT value FROM project_meta WHERE key = 'title'";
constexpr const char* kReadSchemaVersion = "SELECT value FROM project_meta WHERE key = 'schema_version'";
constexpr const char* kSchemaVersion = "1";

bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Whether the file metadata at `path` can be read (symbolic links followed).
bool metadata_readable(const std::string& path) {
  struct stat st {};
  return !has_nul(path) && ::stat(path.c_str(), &st) == 0;
}


// The file name stem for a title: characters that file systems refuse become "_", and trailing
// dots and blanks go.
std::string file_stem_for(const std::string& title) {
  std::string stem = title;
  for (char& c : stem) {
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  }
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
  return stem;
}

// The folder of `path`: empty for a bare file name, none for an empty path or a root.
std::optional<fs::path> parent_of(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed.empty() || trimmed == "/") return std::nullopt;
  fs::path p(trimmed);
  if (p.filename().empty()) return std::nullopt;
  return p.parent_path();
}

Status write_title(Connection& conn, const std::string& title) {
  auto changed = conn.execute(kWriteTitle, title);
  if (!changed.ok()) return std::move(changed).error();
  return ok_status();
}

// Moves a connection into the slot, closing the one it held.
Status install_connection(DbState& db, Connection conn) {
  QY_ASSIGN(DbState::Guard guard, db.lock());
  guard.slot().reset();
  guard.slot().emplace(std::move(conn));
  return ok_status();
}

struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Writes all of `data` to `fd`; returns 0 or the errno of the failure.
int write_all(int fd, std::string_view data) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// The files SQLite keeps beside a database: the rollback journal, which after a crash in the
// middle of a write holds the pages that the torn write replaced, and a write-ahead log with its
// index. Each belongs to the file of its name, whatever file stands there later.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-journal", "-wal", "-shm"};

// Removes the companion files of a database name whose file is being replaced or taken over, so
// SQLite never plays another file's journal or log onto it.
void remove_companions(const std::string& path) {
  for (const char* suffix : kCompanionSuffixes) ::unlink((path + suffix).c_str());
}

// Lets SQLite finish what a crashed writer left before the file moves: the first read rolls a hot
// journal back into the file, and closing the last connection folds a write-ahead log into it, so
// the file alone holds exactly what was committed.
Status settle_database_file(const std::string& path) {
  QY_ASSIGN(Connection conn, Connection::open_existing(path));
  QY_TRY(conn.query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master"));
  return ok_status();
}

// Copies the committed content of the database at `src` over `dst` through SQLite's backup, which
// reads the source like any connection does (a hot journal is rolled back first, a write in
// progress is not seen). The copy is built beside `dst` and moved over it whole. Refuses a
// destination that is the source itself, which would replace the source.
Status copy_project_file(const std::string& src, const std::string& dst) {
  auto fail = [](const std::string& why) { return AppError::message("Could not copy file: " + why); };
  if (has_nul(src) || has_nul(dst)) return fail("file name contained an unexpected NUL byte");
  struct stat src_stat {};
  if (::stat(src.c_str(), &src_stat) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(src_stat.st_mode)) return fail("the source path is neither a regular file nor a symlink to a regular file");
  struct stat dst_stat {};
  if (::stat(dst.c_str(), &dst_stat) == 0 && dst_stat.st_dev == src_stat.st_dev && dst_stat.st_ino == src_stat.st_ino) {
    return fail("the source and the destination are the same file");
  }

  std::string partial = dst + ".partial-XXXXXX";
  {
    FileDescriptor out(::mkstemp(partial.data()));
    if (out.fd < 0) return fail(os_error_text(errno));
  }
  auto discard = [&](const std::string& why) {
    ::unlink(partial.c_str());
    remove_companions(partial);
    return fail(why);
  };
  {
    auto source = Connection::open_existing(src);
    if (!source.ok()) return discard(source.error().text());
    auto target = Connection::open_plain(partial);
    if (!target.ok()) return discard(target.error().text());
    auto copied = copy_database(*source, *target);
    if (!copied.ok()) return discard(copied.error().text());
  }
  // The copy takes the source's permissions once it is written, as a file copy would.
  if (::chmod(partial.c_str(), src_stat.st_mode & 07777) != 0) return discard(os_error_text(errno));
  remove_companions(dst);
  if (::rename(partial.c_str(), dst.c_str()) != 0) return discard(os_error_text(errno));
  return ok_status();
}

}  // namespace

Result<ProjectMeta> create_project(Ctx& ctx, std::string path, std::string title) {
  if (metadata_readable(path) && ::unlink(path.c_str()) != 0) {
    return AppError::message("Cannot remove old file: " + os_error_text(errno));
  }
  QY_ASSIGN(Connection conn, db::open(path));
  QY_TRY(write_title(conn, title));
  QY_TRY(conn.execute(kWriteSchemaVersion));
  QY_TRY(install_connection(ctx.db, std::move(conn)));
  (void)settings::track_project(ctx.app, path, title);
  return ProjectMeta{std::move(title), kSchemaVersion};
}

Result<ProjectMeta> open_project(Ctx& ctx, std::string path) {
  if (!metadata_readable(path)) return AppError::file_not_found(path);
  QY_ASSIGN(Connection conn, db::open(path));
  QY_ASSIGN(std::string title, conn.query_value<std::string>(kReadTitle));
  QY_ASSIGN(std::string schema_version, conn.query_value<std::string>(kReadSchemaVersion));
  QY_TRY(install_connection(ctx.db, std::move(conn)));
  (void)settings::track_project(ctx.app, path, title);
  return ProjectMeta{std::move(title), std::move(schema_version)};
}

Result<Unit> close_project(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, ctx.db.lock());
  guard.slot().reset();
  return Unit{};
}

Result<ProjectMeta> rename_project(Ctx& ctx, std::string path, std::string new_title) {
  const std::string title = trim_white_space(new_title);
  if (title.empty()) return AppError::message("Project title cannot be empty");
  const std::string stem = file_stem_for(title);
  if (stem.empty()) return AppError::message("Invalid project title");
  const auto parent = parent_of(path);
  if (!parent) return AppError::message("Cannot determine parent directory of project file");
  const std::string new_path = (*parent / (stem + ".db")).string();

  bool moves;
  if (fs::path(new_path) == fs::path(path)) {
    moves = false;
  } else if (!metadata_readable(new_path)) {
    moves = true;
  } else {
    std::error_code ec_old, ec_new;
    const auto canonical_old = has_nul(path) ? fs::path() : fs::canonical(path, ec_old);
    const auto canonical_new = fs::canonical(new_path, ec_new);
    if (!has_nul(path) && !ec_old && !ec_new && canonical_old == canonical_new) {
      moves = false;
    } else if (metadata_readable(new_path)) {
      return AppError::message("A project named '" + stem + "' already exists in that folder");
    } else {
      moves = true;
    }
  }

  QY_ASSIGN(DbState::Guard guard, ctx.db.lock());
  const bool was_open = guard.slot().has_value();
  guard.slot().reset();

  if (moves) {
    // On failure the file stays where it was and, when a project was open, is opened again.
    auto keep_in_place = [&](AppError error) {
      if (was_open) {
        auto reopened = db::open(path);
        if (reopened.ok()) guard.slot().emplace(std::move(reopened).value());
      }
      return error;
    };
    if (metadata_readable(path)) {
      auto settled = settle_database_file(path);
      if (!settled.ok()) return keep_in_place(std::move(settled).error());
    }
    // Nothing stands at the new name, so whatever SQLite kept beside that name is left over from
    // a file that has gone.
    if (!metadata_readable(new_path)) remove_companions(new_path);
    if (has_nul(path) || ::rename(path.c_str(), new_path.c_str()) != 0) {
      const int err = has_nul(path) ? EINVAL : errno;
      return keep_in_place(AppError::message("Could not rename project file: " + os_error_text(err)));
    }
  }

  QY_ASSIGN(Connection conn, db::open(new_path));
  QY_TRY(write_title(conn, title));
  auto schema = conn.query_value<std::string>(kReadSchemaVersion);
  std::string schema_version = schema.ok() ? std::move(schema).value() : kSchemaVersion;
  if (was_open) guard.slot().emplace(std::move(conn));

  QY_TRY(settings::rename_project(ctx.app, path, new_path, title));
  return ProjectMeta{title, std::move(schema_version)};
}

Result<ProjectMeta> duplicate_project_file(Ctx& ctx, std::string src_path, std::string dst_path,
                                           std::string new_title) {
  QY_TRY(copy_project_file(src_path, dst_path));
  {
    auto opened = Connection::open_plain(dst_path);
    if (!opened.ok()) return AppError::message("Could not open copy: " + opened.error().text());
    Connection copy = std::move(opened).value();
    QY_TRY(write_title(copy, new_title));
  }
  (void)settings::track_project(ctx.app, dst_path, new_title);
  return ProjectMeta{std::move(new_title), kSchemaVersion};
}

Result<AppSettings> get_app_settings(Ctx& ctx) { return settings::load(ctx.app); }

Result<AppSettings> clear_last_opened(Ctx& ctx) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  s.last_opened_path.reset();
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

Result<AppSettings> remove_recent_project(Ctx& ctx, std::string path) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  std::erase_if(s.recent_projects, [&](const RecentProject& r) { return r.path == path; });
  if (s.last_opened_path == path) s.last_opened_path.reset();
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

Result<AppSettings> set_ui_zoom(Ctx& ctx, std::optional<double> zoom) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  if (zoom) {
    s.ui_zoom = std::clamp(*zoom, settings::kMinZoom, settings::kMaxZoom);
  } else {
    s.ui_zoom.reset();
  }
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

// The overview runs to megabytes on a real production, so each scene and character is written
// as JSON straight from its row, and the texts are joined by scene and by story day.
Result<JsonText<ProjectOverview>> get_project_overview(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();

  QY_ASSIGN(auto story_days,
            conn.query_all<StoryDay>(story_days::story_day_select() + " ORDER BY day_number"));

  // Each scene's characters as the inside of a JSON array, by type and then sort position.
  std::unordered_map<Id, JsonWriter> characters_by_scene;
  {
    QY_ASSIGN(Statement st,
              conn.prepare("SELECT sc.scene_id, " + column_list<Character>("c") +
                           " FROM scene_character sc JOIN character c ON c.id = sc.character_id ORDER BY " +
                           characters::cast_type_rank("c") + ", c.sort_position ASC NULLS LAST"));
    for (;;) {
      QY_ASSIGN(bool has_row, st.step());
      if (!has_row) break;
      Id scene_id = 0;
      QY_TRY(st.read_column(0, scene_id));
      QY_TRY(st.write_record<Character>(characters_by_scene[scene_id], 1));
    }
  }

  // Each day's scenes (and the unassigned ones) as the inside of a JSON array, in position order.
  std::unordered_map<Id, JsonWriter> scenes_by_day;
  JsonWriter unassigned;
  {
    QY_ASSIGN(Statement st, conn.prepare(scenes::scene_select() + " ORDER BY position"));
    constexpr int kStoryDayColumn = 2;
    constexpr int kIdColumn = 0;
    for (;;) {
      QY_ASSIGN(bool has_row, st.step());
      if (!has_row) break;
      OptInt day;
      Id scene_id = 0;
      QY_TRY(st.read_column(kStoryDayColumn, day));
      QY_TRY(st.read_column(kIdColumn, scene_id));
      JsonWriter& out = day ? scenes_by_day[*day] : unassigned;
      out.begin_object();
      out.key("scene");
      QY_TRY(st.write_record<Scene>(out));
      out.key("characters");
      out.begin_array();
      if (auto it = characters_by_scene.find(scene_id); it != characters_by_scene.end()) {
        out.raw_items(it->second.str());
        characters_by_scene.erase(it);
      }
      out.end_array();
      out.end_object();
    }
  }

  JsonWriter w;
  w.begin_object();
  w.key("story_days");
  w.begin_array();
  for (const auto& day : story_days) {
    w.begin_object();
    w.key("story_day");
    write_json(w, day);
    w.key("scenes");
    w.begin_array();
    if (auto it = scenes_by_day.find(day.id); it != scenes_by_day.end()) w.raw_items(it->second.str());
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.key("unassigned_scenes");
  w.begin_array();
  w.raw_items(unassigned.str());
  w.end_array();
  w.end_object();
  return JsonText<ProjectOverview>{w.take()};
}

namespace {

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `st` is the file of the open project, however its path was spelled, linked or moved.
bool is_open_project(DbState& db, const struct stat& st) {
  auto guard = db.lock();
  // A poisoned slot cannot say; the file is still refused below as an SQLite database.
  if (!guard.ok() || !guard->slot()) return false;
  const std::string project = guard->conn().file_path();
  struct stat project_stat {};
  return !project.empty() && ::stat(project.c_str(), &project_stat) == 0 && same_file(st, project_stat);
}

bool starts_with_sqlite_header(int fd) {
  char head[kSqliteHeader.size()];
  ssize_t n;
  do n = ::pread(fd, head, sizeof head, 0);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof head) && std::string_view(head, sizeof head) == kSqliteHeader;
}

}  // namespace

// The file is opened before anything is written and examined through that one descriptor, so what
// is checked is what would be written: a PDF never replaces the open project or another database.
Result<Unit> save_pdf_to_path(Ctx& ctx, std::string path, std::string data) {
  std::string bytes, error;
  if (!base64::decode(data, bytes, error)) return AppError::message("Invalid base64 PDF data: " + error);
  auto fail = [](int err) { return AppError::message("Failed to write PDF: " + os_error_text(err)); };
  auto refuse = [&](const char* what) {
    return AppError::message("Failed to write PDF: " + path + what + "; choose another file name");
  };
  if (has_nul(path)) return AppError::message("Failed to write PDF: file name contained an unexpected NUL byte");
  FileDescriptor out(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  // A file that may be written but not read cannot be looked into; it is still compared below.
  const bool readable = out.fd >= 0;
  if (!readable && errno == EACCES) out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (out.fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(out.fd, &st) != 0) return fail(errno);
  if (is_open_project(ctx.db, st)) return refuse(" is the open project");
  if (readable && S_ISREG(st.st_mode) && starts_with_sqlite_header(out.fd)) {
    return refuse(" is a project file (an SQLite database)");
  }
  if (S_ISREG(st.st_mode) && ::ftruncate(out.fd, 0) != 0) return fail(errno);
  int err = write_all(out.fd, bytes);
  if (::close(out.release()) != 0 && !err) err = errno;
  if (err) {
    // A truncated PDF is worse than none: the reader would only report it as damaged later.
    ::unlink(path.c_str());
    return fail(err);
  }
  return Unit{};
}

Result<AppSettings> set_pdf_export_path(Ctx& ctx, OptText path) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  s.pdf_export_path = std::move(path);
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

}  // namespace quillory::commands::project
