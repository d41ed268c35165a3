// The interface's files, compressed into the program when it is built, and how a request path finds
// one of them. Both transports (the desktop shell's URI scheme and quillory-serve's GET) answer
// through serve_path(), so a page loads the same way in either.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error.h"

namespace quillory::embedded {

// One file: its key ("/" + path from the interface's root, "/" as separator) and its bytes
// compressed with Brotli, each file on its own.
struct File {
  std::string_view key;
  std::span<const unsigned char> brotli;
};

// Sorted by key, no key twice.
using Table = std::span<const File>;

// The table built from the interface's build output (generated source).
Table app_files();

// The decompressed bytes of `key`, or none when the key is absent or its value does not decompress.
std::optional<std::string> find(Table table, std::string_view key);

// The path of an absolute URL ("quillory://app/x?y") or of a request target ("/x?y"): no query, no
// fragment, percent-encoding kept.
std::string_view url_path(std::string_view url);

// Steps from a URL path (no query or fragment, still percent-encoded) to the path the candidates
// are built from: one trailing "/" dropped, percent-decoded with invalid UTF-8 replaced, then an
// empty path becomes "index.html" and any other loses its first character.
std::string lookup_path(std::string_view url_path);

struct Asset {
  std::string key;           // the candidate that was found
  std::string bytes;         // decompressed
  std::string content_type;  // a MIME type without parameters
};

// The first of path, path + ".html", path + "/index.html", "index.html" that is found (keys with a
// leading "/"), or the message "asset not found: <path>".
Result<Asset> serve_path(Table table, std::string_view url_path);

// What serve_path() answers, for a transport that can send the stored stream as it is (an HTTP
// client that accepts Brotli): the found key, its stream, and the content type from as much of the
// file's start as decides it. `exact` is false when the answer would differ from the stored bytes
// (HTML that is not well-formed UTF-8); such a file must go out through serve_path().
struct StoredAsset {
  std::string key;
  std::span<const unsigned char> brotli;
  std::string content_type;
  bool exact = true;
};
Result<StoredAsset> serve_stored(Table table, std::string_view url_path);

// The MIME type of a found file from its key and its leading bytes.
std::string content_type(std::string_view key, std::string_view bytes);

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal subpart).
std::string utf8_lossy(std::string_view bytes);

// "%" followed by two hex digits becomes that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view s);

}  // namespace quillory::embedded
