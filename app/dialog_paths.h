// What a save dialog's answer stands for, apart from GTK so it is tested with the rest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory::bridge {

// `path` with "." and the extension added when the dialog's filter names exactly one extension and
// the file name does not already end with it (in any letter case); otherwise `path` as it is. GTK's
// save dialog returns the name as typed, so without this "Summer Film" would become a file that the
// open dialog's filter then hides. A name ending in a full stop gets the extension after that stop.
std::string path_with_filter_extension(std::string_view path, const std::vector<std::string>& extensions);

// Whether saving to `path` would replace something: anything but a folder stands there (a dangling
// link included).
bool would_replace(const std::string& path);

// What a save dialog that is only a typed path (the browser's prompt) stands for: the path with the
// extension of its only filter, and whether saving there replaces a file, which the dialog asks about.
// A name typed without a folder goes into `folder`, the folder the prompt proposed, as a save dialog
// keeps its folder when only the name is changed; with no such folder it stays as typed (and the
// command it is passed to refuses a relative path).
struct SaveTarget {
  std::string path;
  bool replaces = false;
};
SaveTarget save_target(std::string_view typed, const std::vector<std::string>& extensions,
                       std::string_view folder = {});

}  // namespace quillory::bridge
