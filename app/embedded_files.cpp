// Finding and decompressing the interface's embedded files for a request path.
#include "embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace quillory::embedded {
namespace {

// Turns a request path into one embedded file. serve_path() and serve_stored() both normalise the
// path through lookup_path(), try the same four keys in the same order and take the first entry
// whose data decodes as far as they need it. The first returns decompressed bytes, the second the
// stored Brotli stream, and both get the type from content_type(). The two candidate lists must
// stay identical, or the transports would answer the same path differently.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Decompressed afresh for every request: no copy of the interface is kept in memory. With `enough`,
// decompression stops early, in small steps, once the bytes so far satisfy it.
std::optional<std::string> decompress(std::span<const unsigned char> input,
                                      bool (*enough)(std::string_view) = nullptr) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 64 * 1024> buffer{};
  // `enough` looks at everything decoded so far, so a small step keeps the work low when the first
  // few bytes settle it.
  const std::size_t step = enough ? 4 * 1024 : buffer.size();
  const std::uint8_t* next_in = input.data();
  std::size_t available_in = input.size();
  for (;;) {
    std::uint8_t* next_out = buffer.data();
    std::size_t available_out = step;
    // The decoder moves `next_in` and `available_in` itself, so they live outside the loop, while
    // the output pair is reset each round because the buffer is reused.
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), step - available_out);
    // Tested before the decoder's result, so an early return says nothing about the rest of the
    // stream. Data that never satisfies `enough` is decoded to its end and returned whole.
    if (enough && enough(out)) return out;
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the stream mean the entry is not what the build stored.
      if (available_in != 0) return std::nullopt;
      return out;
    }
    // All input was handed over at once, so a request for more input can only mean the stream is
    // cut short.
    if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;  // error or truncated
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a short `s`.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool is_html_whitespace(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

// content_type() reads at most the leading whitespace and the 16 bytes after it.
bool decides_content_type(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size() && is_html_whitespace(static_cast<unsigned char>(bytes[start]))) ++start;
  // Sixteen is enough because the longest tag, "<!DOCTYPE HTML", has 14 characters and
  // looks_like_html() needs one more after it. With three leading newlines, 19 bytes are required.
  return bytes.size() - start >= 16;
}

// The HTML signatures of the WHATWG MIME sniffing rules: after leading whitespace, one of these
// tags in any letter case, followed by a blank or ">".
bool looks_like_html(std::string_view bytes) {
  static constexpr std::string_view kTags[] = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
      "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",  "<BR", "<P",  "<!--",
  };
  std::size_t start = 0;
  while (start < bytes.size() && is_html_whitespace(static_cast<unsigned char>(bytes[start]))) ++start;
  const std::string_view rest = bytes.substr(start);
  for (std::string_view tag : kTags) {
    // Equal length is skipped too, since the byte after the tag is read below.
    if (rest.size() <= tag.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < tag.size() && same; ++i) {
      // Only the input is upper-cased, so entries in `kTags` must be written in capitals.
      char c = rest[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == tag[i];
    }
    // The terminator keeps "<B" from matching "<BUTTON".
    if (same && (rest[tag.size()] == ' ' || rest[tag.size()] == '>')) return true;
  }
  return false;
}

// Length of the well-formed UTF-8 sequence at `i`, or, when ill-formed, minus the length of its
// maximal subpart (at least 1), which becomes one U+FFFD.
int utf8_step(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  int need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    // The narrowed ranges reject overlong forms after E0 and F0, surrogates after ED, and values
    // above U+10FFFF after F4.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    const std::size_t at = i + static_cast<std::size_t>(k);
    if (at >= s.size()) return -k;
    const unsigned char b = byte(at);
    const bool fits = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    // The k bytes before the misfit form the bad part, and the misfit is read afresh. For E2 82 41
    // the check fails at k = 2, so -2 is returned and 41 survives as "A".
    if (!fits) return -k;
  }
  return need + 1;
}

}  // namespace

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the string, so a trailing "%2" is copied as it is. Output is not
    // decoded again: "%2541" gives "%41".
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]);
      const int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::optional<std::string> find(Table table, std::string_view key) {
  for (const File& f : table) {
    // Keys are unique, so an entry that fails to decompress ends the search with none.
    if (f.key == key) return decompress(f.brotli);
  }
  return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const int step = utf8_step(bytes, i);
    if (step > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(step)));
      i += static_cast<std::size_t>(step);
    } else {
      out += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-step);
    }
  }
  return out;
}

std::string_view url_path(std::string_view url) {
  // The query goes first, so that a "://" or "/" inside it cannot be mistaken for part of the
  // address.
  url = url.substr(0, url.find_first_of("?#"));
  if (url.empty() || url.front() == '/') return url;
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return url;
  const std::size_t path_start = url.find('/', scheme_end + 3);
  return path_start == std::string_view::npos ? std::string_view() : url.substr(path_start);
}

std::string lookup_path(std::string_view url_path) {
  // Dropped before decoding, so an encoded "%2F" at the end is kept.
  if (!url_path.empty() && url_path.back() == '/') url_path.remove_suffix(1);
  // Repair follows decoding, because decoding can itself produce ill-formed bytes.
  std::string path = utf8_lossy(percent_decode(url_path));
  if (path.empty()) return "index.html";
  // The first character, not byte: the path is well-formed UTF-8 by now.
  return path.substr(static_cast<std::size_t>(utf8_step(path, 0)));
}

std::string content_type(std::string_view key, std::string_view bytes) {
  // Order matters: the key settles ".svg" before any sniffing, whereas the content outranks ".js"
  // and ".css".
  if (ends_with(key, ".svg")) return "image/svg+xml";
  if (looks_like_html(bytes)) return "text/html";
  if (bytes.substr(0, 4) == "wOF2") return "font/woff2";
  if (ends_with(key, ".js")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  return "text/html";  // ".html", and whatever else identifies as nothing
}

Result<Asset> serve_path(Table table, std::string_view url_path) {
  const std::string path = lookup_path(url_path);
  // "/docs/" tries "/docs", "/docs.html", "/docs/index.html", then "/index.html". The last makes
  // unknown paths load the start page, so the error appears only when that fails as well.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    std::optional<std::string> bytes = find(table, key);
    if (!bytes) continue;
    if (ends_with(key, ".html")) *bytes = utf8_lossy(*bytes);
    // Worked out before the return, which moves the bytes away.
    std::string type = content_type(key, *bytes);
    return Asset{key, std::move(*bytes), std::move(type)};
  }
  return AppError::message("asset not found: " + path);
}

Result<StoredAsset> serve_stored(Table table, std::string_view url_path) {
  const std::string path = lookup_path(url_path);
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    const auto file = std::find_if(table.begin(), table.end(), [&](const File& f) { return f.key == key; });
    if (file == table.end()) continue;
    if (ends_with(key, ".html")) {
      // HTML is decompressed in full because an ill-formed sequence may sit anywhere in it.
      std::optional<std::string> bytes = decompress(file->brotli);
      if (!bytes) continue;
      const bool exact = utf8_lossy(*bytes) == *bytes;
      return StoredAsset{key, file->brotli, content_type(key, *bytes), exact};
    }
    // Other files are never repaired by serve_path(), so their start suffices and `exact` keeps
    // its default of true.
    std::optional<std::string> start = decompress(file->brotli, decides_content_type);
    if (!start) continue;
    return StoredAsset{key, file->brotli, content_type(key, *start)};
  }
  return AppError::message("asset not found: " + path);
}

}  // namespace quillory::embedded
