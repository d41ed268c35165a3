// The PDF commands: a PDF the interface made, written to the file the user chose, and the
// remembered export folder.
#include "commands/pdf_files.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "base64.h"
#include "file_guard.h"

namespace quillory::commands::pdf_files {
namespace {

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

// Writes `bytes` into the file at `path` and flushes them to the disk; returns 0 or the errno.
int write_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = write_all(fd, bytes);
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  return err;
}

}  // namespace

// The PDF is written whole beside the chosen file and moved over it, so a failed write leaves
// what stood there (and removes only what it made), and the file is never reached through a FIFO
// or a device.
Result<Unit> save_pdf_to_path(Ctx& ctx, std::string path, std::string data) {
  std::string bytes, error;
  if (!base64::decode(data, bytes, error)) return AppError::message("Invalid base64 PDF data: " + error);
  if (bytes.empty()) return AppError::message("Failed to write PDF: the PDF is empty");
  if (auto refused = file_guard::check_destination(ctx, path, file_guard::Destination::Pdf)) {
    if (*refused == file_guard::Refusal::HasNul) {
      return AppError::message("Failed to write PDF: " + file_guard::describe(*refused, path));
    }
    return AppError::message("Failed to write PDF: " + file_guard::describe(*refused, path) +
                             "; choose another file name");
  }
  const std::string target = file_guard::write_target(path);
  auto beside = file_guard::FileBeside::create(target);
  if (!beside.ok()) return AppError::message("Failed to write PDF: " + beside.error().text());
  int err = write_file(beside->path(), bytes);
  if (!err) err = beside->move_to(target);
  if (err) return AppError::message("Failed to write PDF: " + os_error_text(err));
  return Unit{};
}

Result<AppSettings> set_pdf_export_path(Ctx& ctx, OptText path) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  s.pdf_export_path = std::move(path);
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

}  // namespace quillory::commands::pdf_files
