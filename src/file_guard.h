// What a command may open as a project and what it may create or write over. Every path a caller
// names (from a dialog, a browser's prompt or a script) passes here before anything is opened or
// written; no command keeps a copy of these rules.
#pragma once

#include <optional>
#include <string>

#include "context.h"

namespace quillory::file_guard {

// Why a path is refused.
enum class Refusal {
  NotAbsolute,     // a relative path would land wherever the process happens to run
  HasNul,          // no file name holds a NUL byte
  OpenProject,     // the open project's own file, however the path is spelled or linked
  Companion,       // a journal, write-ahead log or log index that SQLite keeps beside the open project
  SettingsFile,    // the application's settings file, or the name it is written through
  Folder,
  NotRegularFile,  // a FIFO, socket or device, or a link to one
  Database,        // an SQLite database, which a PDF never replaces
  OtherDatabase,   // an SQLite database that is not a Quillory project
  NotProject,      // a file to open as a project that is none (an empty file, another database)
};

// "<path> is the open project", "<path> is not a regular file", ...
std::string describe(Refusal refusal, const std::string& path);

// What a destination receives.
enum class Destination {
  NewProject,   // a new project that replaces what stands there and becomes the open project
  ProjectCopy,  // a copy of a project, which leaves the open project open
  Pdf,
};

// Whether a whole new file may be written at `path`, replacing what stands there. A destination is
// new, or a regular file (the target of a link to one); never a file SQLite keeps beside the open
// project, the settings file, or another program's database (for a PDF: any SQLite database); the
// open project itself only for a new project, which takes its place in the same step.
std::optional<Refusal> check_destination(Ctx& ctx, const std::string& path, Destination kind);

// The refusals every path meets first: a NUL byte, a relative path.
std::optional<Refusal> check_spelling(const std::string& path);

// Whether `path` may be opened as a project: a regular file that holds one (of any earlier shape).
// A missing file is not refused here: the caller reports it as not found.
std::optional<Refusal> check_project_to_open(Ctx& ctx, const std::string& path);

// Whether two paths lead to one file (device and inode), both existing.
bool same_file(const std::string& a, const std::string& b);

// Removes the files SQLite keeps beside the database named `path` (its journal, write-ahead log and
// log index), so that SQLite never plays another file's journal or log onto a file that is
// replaced or moved to that name.
void remove_companions(const std::string& path);

// The name a destination's new file takes its place under: the target of a symbolic link, so the
// file the link points to is replaced and the link stays.
std::string write_target(const std::string& path);

// A new empty file beside `target`, with the permissions a new file gets, removed (with anything
// SQLite left beside it) unless it is moved into place. `create` fails with the system's words.
class FileBeside {
 public:
  static Result<FileBeside> create(const std::string& target);
  FileBeside(FileBeside&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  FileBeside& operator=(FileBeside&&) = delete;
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  ~FileBeside();

  const std::string& path() const { return path_; }
  // Renames the file over `target`; returns 0 or the errno of the failure. A replaced file keeps its
  // permissions unless `keep_target_mode` is false.
  int move_to(const std::string& target, bool keep_target_mode = true);

 private:
  explicit FileBeside(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace quillory::file_guard
