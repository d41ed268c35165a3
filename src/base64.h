// Strict base64 (RFC 4648 standard alphabet, canonical padding, no whitespace).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory::base64 {

// Decodes `text` into `out`; on failure returns false and describes the fault in `error`.
bool decode(std::string_view text, std::string& out, std::string& error);

}  // namespace quillory::base64
