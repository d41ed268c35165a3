// Trimming by the Unicode White_Space property.
#include "text.h"

#include <array>

namespace quillory {
namespace {

// Every White_Space code point, in UTF-8.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

}  // namespace

std::string trim_white_space(std::string_view s) {
  auto strip = [&](auto&& has, auto&& remove) {
    // Passes repeat until one removes nothing, because the table order need not match the text:
    // for " \tA" the first pass takes the blank and the second the tab.
    for (bool again = true; again;) {
      again = false;
      for (std::string_view ws : kWhiteSpace) {
        if (has(ws)) {
          remove(ws.size());
          again = true;
        }
      }
    }
  };
  strip([&](std::string_view ws) { return s.starts_with(ws); }, [&](std::size_t n) { s.remove_prefix(n); });
  // Comparing whole UTF-8 sequences, lead byte included, means valid text is not cut inside
  // another character.
  strip([&](std::string_view ws) { return s.ends_with(ws); }, [&](std::size_t n) { s.remove_suffix(n); });
  return std::string(s);
}

}  // namespace quillory
