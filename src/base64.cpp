// Strict base64 decoding: any symbol outside the alphabet, a length that is not a multiple of four,
// padding anywhere but the end, or non-zero unused bits is refused with a description of the fault.
#include "base64.h"

#include <array>
#include <cstdint>

namespace quillory::base64 {
namespace {

// Decodes in two passes over the text, both driven by a table that maps each byte to its 6-bit
// value, or to -1 when it is outside the alphabet. The first pass checks every symbol and finds
// where the padding starts; the length and padding checks follow, and only then are groups of four
// symbols turned into up to three bytes. The later pass relies on those checks and looks up
// symbols without testing for -1.
constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kTable = make_table();

// Bytes that are not printable ASCII appear as hex, so a newline reads as byte 0x0a and the
// message stays printable.
std::string symbol_text(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  static constexpr char hex[] = "0123456789abcdef";
  return std::string("byte 0x") + hex[c >> 4] + hex[c & 0xF];
}

}  // namespace

bool decode(std::string_view text, std::string& out, std::string& error) {
  out.clear();
  // Report a foreign symbol first: it says more than the length does.
  std::size_t padding_start = text.size();
  // While padding_start equals text.size(), no '=' has been seen. '=' is handled before the lookup
  // because the table holds -1 for it too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      if (padding_start == text.size()) padding_start = i;
      continue;
    }
    if (kTable[c] < 0 || padding_start != text.size()) {
      error = "Invalid symbol " + symbol_text(c) + ", offset " + std::to_string(i) + ".";
      // A valid symbol gets here only by following '=', as in "QQ=A" at offset 3.
      if (kTable[c] >= 0) error = "Invalid padding: symbol " + symbol_text(c) + " after '=' at offset " + std::to_string(i) + ".";
      return false;
    }
  }
  if (text.size() % 4 != 0) {
    error = "Invalid input length " + std::to_string(text.size()) + ": not a multiple of 4.";
    return false;
  }
  // Everything from padding_start on is '=' by now, so this difference is the exact count. Empty
  // text passes with zero and decodes to an empty result.
  const std::size_t pad = text.size() - padding_start;
  if (pad > 2) {
    error = "Invalid padding: " + std::to_string(pad) + " '=' symbols.";
    return false;
  }
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t symbols = last ? 4 - pad : 4;
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      bits <<= 6;
      // Padded places stay zero: "QUI=" gives 0x414200, of which the first two bytes, "AB", are
      // kept.
      if (k < symbols) bits |= static_cast<std::uint32_t>(kTable[static_cast<unsigned char>(text[i + k])]);
    }
    out += static_cast<char>((bits >> 16) & 0xFF);
    if (symbols >= 3) out += static_cast<char>((bits >> 8) & 0xFF);
    if (symbols == 4) out += static_cast<char>(bits & 0xFF);
    if (symbols < 4) {
      // Two symbols carry 12 bits for one byte and three carry 18 for two, leaving 4 or 2 spare
      // bits. "QR==" gives 0x411000, whose low 16 bits are not zero, so it is refused at offset 1;
      // "QQ==" is the one accepted spelling of "A".
      const std::uint32_t unused = symbols == 2 ? (bits & 0xFFFF) : (bits & 0xFF);
      if (unused != 0) {
        const std::size_t offset = i + symbols - 1;
        error = "Invalid last symbol " + symbol_text(static_cast<unsigned char>(text[offset])) + ", offset " +
                std::to_string(offset) + ": its unused bits are not zero.";
        // Bytes were already appended by this point, so they are dropped to leave out empty on
        // failure.
        out.clear();
        return false;
      }
    }
  }
  return true;
}

}  // namespace quillory::base64
