// Text helpers shared by the commands.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// Removes Unicode White_Space (tabs, blanks, no-break and ideographic spaces, line separators, ...)
// from both ends of UTF-8 text, as users' typed names and titles are trimmed.
std::string trim_white_space(std::string_view s);

}  // namespace quillory
