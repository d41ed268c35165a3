// Project files as a whole: create, open, close, rename and duplicate, the only code that puts a
// connection into the slot or takes it out.
#include "commands/project_files.h"

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "file_guard.h"
#include "text.h"

namespace quillory::commands::project_files {
namespace fs = std::filesystem;

namespace {

constexpr const char* kWriteTitle = "INSERT OR REPLACE INTO project_meta (key, value) VALUES ('title', ?1)";
constexpr const char* kWriteSchemaVersion =
    "INSERT OR REPLACE INTO project_meta (key, value) VALUES ('schema_version', '1')";
constexpr const char* kReadTitle = "SELECT value FROM project_meta WHERE key = 'title'";
constexpr const char* kReadSchemaVersion = "SELECT value FROM project_meta WHERE key = 'schema_version'";
constexpr const char* kSchemaVersion = "1";

bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

std::optional<struct stat> stat_of(const std::string& path) {
  struct stat st {};
  if (has_nul(path) || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// Whether the file metadata at `path` can be read (symbolic links followed).
bool metadata_readable(const std::string& path) { return stat_of(path).has_value(); }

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

// Lets SQLite finish what a crashed writer left before the file moves: the first read rolls a hot
// journal back into the file, and closing the last connection folds a write-ahead log into it, so
// the file alone holds exactly what was committed.
Status settle_database_file(const std::string& path) {
  QY_ASSIGN(Connection conn, Connection::open_existing(path));
  QY_TRY(conn.query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master"));
  return ok_status();
}

AppError copy_failed(const std::string& why) { return AppError::message("Could not copy file: " + why); }

// Copies the committed content of the database at `src` through SQLite's backup, which reads the
// source like any connection does (a hot journal is rolled back first, a write in progress is not
// seen), into a file beside `dst`, gives the copy its title, and only then moves it over `dst`
// whole: a failure leaves `dst` as it was. Refuses a destination that is the source itself.
Status copy_project_file(const std::string& src, const std::string& dst, const std::string& title) {
  if (has_nul(src) || has_nul(dst)) return copy_failed("file name contained an unexpected NUL byte");
  struct stat src_stat {};
  if (::stat(src.c_str(), &src_stat) != 0) return copy_failed(os_error_text(errno));
  if (!S_ISREG(src_stat.st_mode)) {
    return copy_failed("the source path is neither a regular file nor a symlink to a regular file");
  }
  if (file_guard::same_file(src, dst)) return copy_failed("the source and the destination are the same file");

  const std::string target = file_guard::write_target(dst);
  auto beside = file_guard::FileBeside::create(target);
  if (!beside.ok()) return copy_failed(beside.error().text());
  {
    auto source = Connection::open_existing(src);
    if (!source.ok()) return copy_failed(source.error().text());
    auto copy = Connection::open_plain(beside->path());
    if (!copy.ok()) return AppError::message("Could not open copy: " + copy.error().text());
    auto copied = copy_database(*source, *copy);
    if (!copied.ok()) return copy_failed(copied.error().text());
    QY_TRY(write_title(*copy, title));
  }
  // The copy takes the source's permissions, as a file copy would.
  if (::chmod(beside->path().c_str(), src_stat.st_mode & 07777) != 0) return copy_failed(os_error_text(errno));
  file_guard::remove_companions(target);
  if (const int err = beside->move_to(target, false)) return copy_failed(os_error_text(err));
  return ok_status();
}

}  // namespace

// The new project is built whole beside the chosen file and moved over it, so a failure on the way
// leaves what stood there (the open project too, which a new project may replace).
Result<ProjectMeta> create_project(Ctx& ctx, std::string path, std::string title) {
  if (auto refused = file_guard::check_destination(ctx, path, file_guard::Destination::NewProject)) {
    if (*refused == file_guard::Refusal::Folder) {
      return AppError::message("Cannot remove old file: " + os_error_text(EISDIR));
    }
    return AppError::message("Cannot create project: " + file_guard::describe(*refused, path) +
                             "; choose another file name");
  }
  const std::string target = file_guard::write_target(path);
  {
    auto beside = file_guard::FileBeside::create(target);
    if (!beside.ok()) return AppError::message("Cannot create project: " + beside.error().text());
    {
      QY_ASSIGN(Connection conn, db::open(beside->path()));
      QY_TRY(write_title(conn, title));
      QY_TRY(conn.execute(kWriteSchemaVersion));
    }
    file_guard::remove_companions(target);
    if (const int err = beside->move_to(target, false)) {
      return AppError::message("Cannot remove old file: " + os_error_text(err));
    }
  }
  QY_ASSIGN(Connection conn, db::open(target));
  QY_TRY(install_connection(ctx.db, std::move(conn)));
  (void)settings::track_project(ctx.app, path, title);
  return ProjectMeta{std::move(title), kSchemaVersion};
}

Result<ProjectMeta> open_project(Ctx& ctx, std::string path) {
  if (has_nul(path)) return AppError::file_not_found(path);
  if (auto refused = file_guard::check_project_to_open(ctx, path)) {
    return AppError::message(file_guard::describe(*refused, path));
  }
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
  // Everything that can refuse the rename is decided before the open project is closed.
  auto rename_failed = [](const std::string& why) { return AppError::message("Could not rename project file: " + why); };
  if (auto refused = file_guard::check_project_to_open(ctx, path)) {
    return rename_failed(file_guard::describe(*refused, path));
  }
  if (!metadata_readable(path)) return rename_failed(os_error_text(ENOENT));
  const std::string new_path = (*parent / (stem + ".db")).string();

  bool moves;
  if (fs::path(new_path) == fs::path(path)) {
    moves = false;
  } else if (!metadata_readable(new_path)) {
    moves = true;
  } else {
    std::error_code ec_old, ec_new;
    const auto canonical_old = fs::canonical(path, ec_old);
    const auto canonical_new = fs::canonical(new_path, ec_new);
    if (!ec_old && !ec_new && canonical_old == canonical_new) {
      moves = false;
    } else if (metadata_readable(new_path)) {
      return AppError::message("A project named '" + stem + "' already exists in that folder");
    } else {
      moves = true;
    }
  }

  QY_ASSIGN(DbState::Guard guard, ctx.db.lock());
  const bool was_open = guard.slot().has_value();
  const std::string was_open_path = was_open ? guard.conn().file_path() : std::string();
  const bool renames_open_project = was_open && file_guard::same_file(was_open_path, path);
  guard.slot().reset();

  // A rename that fails leaves open what was open, wherever its file now is.
  bool moved = false;
  auto reopen_what_was_open = [&](AppError error) {
    if (was_open) {
      auto reopened = db::open(moved && renames_open_project ? new_path : was_open_path);
      if (reopened.ok()) guard.slot().emplace(std::move(reopened).value());
    }
    return error;
  };

  if (moves) {
    auto settled = settle_database_file(path);
    if (!settled.ok()) return reopen_what_was_open(std::move(settled).error());
    // Nothing stands at the new name, so whatever SQLite kept beside that name is left over from
    // a file that has gone.
    if (!metadata_readable(new_path)) file_guard::remove_companions(new_path);
    if (::rename(path.c_str(), new_path.c_str()) != 0) return reopen_what_was_open(rename_failed(os_error_text(errno)));
    moved = true;
  }

  auto opened = db::open(new_path);
  if (!opened.ok()) return reopen_what_was_open(std::move(opened).error());
  Connection conn = std::move(opened).value();
  if (auto written = write_title(conn, title); !written.ok()) return reopen_what_was_open(std::move(written).error());
  auto schema = conn.query_value<std::string>(kReadSchemaVersion);
  std::string schema_version = schema.ok() ? std::move(schema).value() : kSchemaVersion;
  if (was_open) guard.slot().emplace(std::move(conn));

  QY_TRY(settings::rename_project(ctx.app, path, new_path, title));
  return ProjectMeta{title, std::move(schema_version)};
}

Result<ProjectMeta> duplicate_project_file(Ctx& ctx, std::string src_path, std::string dst_path,
                                           std::string new_title) {
  if (auto refused = file_guard::check_spelling(src_path)) {
    return copy_failed(file_guard::describe(*refused, src_path));
  }
  if (auto refused = file_guard::check_destination(ctx, dst_path, file_guard::Destination::ProjectCopy)) {
    return copy_failed(file_guard::describe(*refused, dst_path) + "; choose another file name");
  }
  QY_TRY(copy_project_file(src_path, dst_path, new_title));
  (void)settings::track_project(ctx.app, dst_path, new_title);
  return ProjectMeta{std::move(new_title), kSchemaVersion};
}

}  // namespace quillory::commands::project_files
