/*
 * Turns the path typed for a save into the path to write, and tells whether something already
 * stands there. save_target first puts a relative path into the proposed folder, then completes
 * the extension, and only then looks at the disk, so the answer is about the final name. The first
 * two steps work on the text alone.
 */
#include "dialog_paths.h"

#include <filesystem>

namespace quillory::bridge {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
  if (tail.size() > text.size()) return false;
  const std::string_view end = text.substr(text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (ascii_lower(end[i]) != ascii_lower(tail[i])) return false;
  }
  return true;
}

}  // namespace

std::string path_with_filter_extension(std::string_view path, const std::vector<std::string>& extensions) {
  if (extensions.size() != 1 || extensions.front().empty()) return std::string(path);
  const std::string_view extension = extensions.front();
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A path ending in a slash, "." or ".." names a folder, so no extension is added.
  if (name.empty() || name == "." || name == "..") return std::string(path);
  // The stop is part of the match, so ".db" itself counts as a name with the extension while
  // "filmdb" does not.
  if (name.size() > extension.size() && name[name.size() - extension.size() - 1] == '.' &&
      ends_with_ignoring_case(name, extension)) {
    return std::string(path);
  }
  std::string out(path);
  if (out.back() != '.') out += '.';
  out += extension;
  return out;
}

bool would_replace(const std::string& path) {
  std::error_code ec;
  // Links are not followed here, so a dangling one counts as present. The status call below does
  // follow them, so a link to a folder counts as a folder.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status)) return false;
  return !std::filesystem::is_directory(std::filesystem::status(path, ec));
}

SaveTarget save_target(std::string_view typed, const std::vector<std::string>& extensions, std::string_view folder) {
  std::string path(typed);
  if (!typed.empty() && !typed.starts_with('/') && folder.starts_with('/')) {
    // "../b" typed with folder "/films/a" gives "/films/b".
    path = (std::filesystem::path(folder) / std::filesystem::path(typed)).lexically_normal().string();
  }
  SaveTarget target{path_with_filter_extension(path, extensions)};
  target.replaces = would_replace(target.path);
  return target;
}

}  // namespace quillory::bridge
