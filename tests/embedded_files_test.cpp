/*
 * Follows a request from URL to served bytes: the origin and query are cut off, the path is
 * trimmed and decoded, a table entry is found and decompressed, and a content type is chosen. Most
 * tests build a small table by compressing plain files at run time, with damaged entries added
 * raw. The individual steps are also tested alone, so a failing end-to-end case can be traced to
 * one of them. The last test runs the same lookup against the application's own table.
 */
#include "embedded_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "brotli_compress.h"

namespace quillory::embedded {
namespace {

constexpr const char* kIndex = "<!doctype html>\n<html><body>start</body></html>";

// A table built in the test from plain files; `damaged` entries carry bytes that are not Brotli.
using Files = std::map<std::string, std::string>;

// Owns the bytes that its File entries point to, so it must outlive any use of them. Copying is
// deleted because a copy's entries would still point into the original's strings.
class SmallTable {
 public:
  explicit SmallTable(const Files& files, const Files& raw = {}) {
    for (const auto& [key, bytes] : files) stored_.emplace_back(key, *compress(bytes));
    for (const auto& [key, bytes] : raw) stored_.emplace_back(key, bytes);
    // A second pass is needed because growing stored_ moves its strings, and the characters of a
    // short string can live inside the string object itself. Pointers taken during the first two
    // loops could dangle. Raw entries follow all the plain ones, so the joined table is not in key
    // order.
    for (const auto& [key, bytes] : stored_) {
      files_.push_back({key, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}});
    }
  }
  SmallTable(const SmallTable&) = delete;
  SmallTable& operator=(const SmallTable&) = delete;
  Table table() const { return files_; }

 private:
  std::vector<std::pair<std::string, std::string>> stored_;  // complete before files_ points into it
  std::vector<File> files_;
};

SmallTable& interface_table() {
  // Built on the first call and kept until the program ends, so every test can share it. The font
  // bytes are given with their length because a plain literal would end at the first zero byte,
  // after four characters.
  static SmallTable t(
      Files{
          {"/index.html", kIndex},
          {"/about.html", "<p>about</p>"},
          {"/docs/index.html", "<html>docs</html>"},
          {"/assets/index-b.css", "body{}"},
          {"/assets/index-a.js", "export const a = 1;"},
          {"/assets/geist.woff2", std::string("wOF2\0\1\0\0", 8)},
          {"/favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
          {"/\xE2\x82\xAC.txt", "euro"},
          {"/a%25", "literal percent"},
      },
      Files{
          {"/broken.js", "this is not brotli"},
      });
  return t;
}

TEST(EmbeddedLookup, RequestPathsFindTheirFile) {
  struct Case {
    const char* url_path;
    const char* key;
    const char* type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},                    // path + ".html"
      {"/about", "/about.html", "text/html"},                    // path + ".html"
      {"/docs/", "/docs/index.html", "text/html"},               // slash dropped, then path + "/index.html"
      {"/docs", "/docs/index.html", "text/html"},
      {"/settings", "/index.html", "text/html"},                 // names nothing: the start page
      {"/assets/", "/index.html", "text/html"},
      {"/assets/index-b.css", "/assets/index-b.css", "text/css"},
      {"/assets/index%2Db.css", "/assets/index-b.css", "text/css"},  // decoded before lookup
      {"/assets/index-a.js", "/assets/index-a.js", "text/javascript"},
      {"/assets/geist.woff2", "/assets/geist.woff2", "font/woff2"},
      {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
      {"/%E2%82%AC.txt", "/\xE2\x82\xAC.txt", "text/html"},     // unknown kind: served as HTML
      {"/a%2525", "/a%25", "text/html"},                          // decoded once, not twice
      {"/broken.js", "/index.html", "text/html"},                // damaged entry counts as missing
  };
  for (const Case& c : cases) {
    Result<Asset> asset = serve_path(interface_table().table(), c.url_path);
    // Stops the test on a failure, since the lines below read through the result.
    ASSERT_TRUE(asset.ok()) << c.url_path << ": " << asset.error().text();
    EXPECT_EQ(asset->key, c.key) << c.url_path;
    EXPECT_EQ(asset->content_type, c.type) << c.url_path;
  }
  EXPECT_EQ(serve_path(interface_table().table(), "/")->bytes, kIndex);
}

TEST(EmbeddedLookup, NothingFoundNamesTheDecodedPath) {
  // Without /index.html the fallback to the start page has nothing to serve, so the not-found
  // error becomes visible.
  SmallTable no_start_page(Files{{"/app.js", "x"}});
  struct Case {
    const char* url_path;
    const char* message;
  };
  const Case cases[] = {
      {"/", "asset not found: index.html"},
      {"/missing/", "asset not found: missing"},
      {"/a%20b", "asset not found: a b"},
      {"/%FF", "asset not found: \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    Result<Asset> asset = serve_path(no_start_page.table(), c.url_path);
    ASSERT_FALSE(asset.ok()) << c.url_path;
    EXPECT_EQ(asset.error().kind(), AppError::Kind::Message);
    EXPECT_EQ(asset.error().text(), c.message);
  }
}

TEST(EmbeddedLookup, LookupPathSteps) {
  // The order of steps shows in the odd rows. "//" loses its first character and then its trailing
  // slash, leaving an empty path that is not turned into index.html. "/%2F" gives "/" because the
  // trailing slash is dropped before decoding; the other order would leave nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/", "assets"},
      {"/assets//", "assets/"},        // only one trailing slash goes
      {"//", ""},
      {"/a%20b", "a b"},
      {"/a%2Fb", "a/b"},
      {"/a%2", "a%2"},                 // incomplete escapes stay as they are
      {"/a%zz", "a%zz"},
      {"/%C3%A4", "\xC3\xA4"},
      {"/%C3", "\xEF\xBF\xBD"},        // invalid UTF-8 after decoding is replaced
      {"/%2F", "/"},
      {"/%C3%A4x", "\xC3\xA4x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(lookup_path(in), out) << in;
  // The first character is removed whole, even when it is not the slash.
  EXPECT_EQ(lookup_path("\xC3\xA4x"), "x");
}

TEST(EmbeddedLookup, UrlPathDropsOriginQueryAndFragment) {
  // Escapes stay encoded here, so "%3F" is not mistaken for the start of a query. A bare origin
  // gives an empty path, which lookup_path turns into index.html. A "://" after a leading slash is
  // just part of the path.
  const std::pair<const char*, const char*> cases[] = {
      {"quillory://app/index.html", "/index.html"},
      {"quillory://app/assets/x.js?v=1#top", "/assets/x.js"},
      {"quillory://app", ""},
      {"quillory://app/", "/"},
      {"quillory://app?x", ""},
      {"/a?b=c", "/a"},
      {"/a#b", "/a"},
      {"/a%3Fb", "/a%3Fb"},
      {"/x://y", "/x://y"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(url_path(in), out) << in;
}

TEST(EmbeddedContent, TypeFromLeadingBytesThenExtension) {
  struct Case {
    const char* key;
    std::string bytes;
    const char* type;
  };
  // Checks go from strongest to weakest: the .svg extension, the leading bytes, the other known
  // extensions, then HTML as the default. "<abbr>" begins like an "<a" tag, but the next character
  // does not end the tag name, so the .js extension decides.
  const Case cases[] = {
      {"/x.svg", "<!DOCTYPE html><html>", "image/svg+xml"},  // .svg always wins
      {"/x.js", "<!DOCTYPE html>", "text/html"},             // leading bytes before extension
      {"/x.js", " \n\t<html>", "text/html"},
      {"/x.js", "<!doctype HTML>", "text/html"},
      {"/x.js", "<!-- note -->", "text/html"},
      {"/x.js", "<P>", "text/html"},
      {"/x.js", "<abbr>", "text/javascript"},                // "<A" must end the tag
      {"/x.js", "<p", "text/javascript"},                    // nothing after the tag
      {"/x.js", "export {}", "text/javascript"},
      {"/x.css", "wOF2....", "font/woff2"},
      {"/x.woff2", "wOF2....", "font/woff2"},
      {"/x.woff2", "wOFF....", "text/html"},                 // neither identified nor a known extension
      {"/x.css", ":root{}", "text/css"},
      {"/x.html", "plain words", "text/html"},
      {"/x.txt", "plain words", "text/html"},
      {"/x", "", "text/html"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type(c.key, c.bytes), c.type) << c.key << " " << c.bytes;
}

TEST(EmbeddedContent, HtmlIsPassedThroughAsUtf8) {
  // A lone E9 byte is not valid UTF-8, while C3 A4 is. Only the first is replaced in the HTML
  // page, which shows that valid text beside it survives.
  SmallTable t(Files{
      {"/index.html", "caf\xE9 \xC3\xA4"},
      {"/raw.js", "caf\xE9"},
  });
  EXPECT_EQ(serve_path(t.table(), "/")->bytes, "caf\xEF\xBF\xBD \xC3\xA4");
  EXPECT_EQ(serve_path(t.table(), "/raw.js")->bytes, "caf\xE9");  // other files are served unchanged
}

TEST(EmbeddedContent, Utf8LossyReplacesEachMaximalSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Literals such as "\xE2\x82" "A" are split because A is a hex digit and would be read as part
  // of the escape. ED A0 80 gives three replacements: A0 may not follow ED, so no two of the bytes
  // form a valid beginning. F0 9F 98 is a correct but unfinished beginning and gives one.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E", "\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E"},
      {"\x80", fffd},
      {"a\xE2\x82", "a" + fffd},              // truncated at the end: one replacement
      {"\xE2\x82" "A", fffd + "A"},           // broken sequence: one replacement, next byte kept
      {"\xC0\xAF", fffd + fffd},              // overlong lead byte is never valid
      {"\xED\xA0\x80", fffd + fffd + fffd},   // surrogates are not UTF-8
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xF0\x9F\x98", fffd},
      {"\xFF" "a", fffd + "a"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out);
}

TEST(EmbeddedContent, DamagedEntriesAreNotFound) {
  // One byte too few leaves the stream unfinished, and one too many leaves data after its end;
  // both count as missing rather than giving partial text. An empty file still compresses to a
  // non-empty stream, so it is found, while an entry with no stored bytes is not.
  const std::string good = *compress("hello");
  SmallTable t(Files{{"/ok", "hello"}, {"/empty", ""}},
               Files{
                   {"/truncated", good.substr(0, good.size() - 1)},
                   {"/trailing", good + "x"},
                   {"/nothing", ""},
               });
  EXPECT_EQ(find(t.table(), "/ok"), "hello");
  EXPECT_EQ(find(t.table(), "/empty"), "");
  EXPECT_EQ(find(t.table(), "/truncated"), std::nullopt);
  EXPECT_EQ(find(t.table(), "/trailing"), std::nullopt);
  EXPECT_EQ(find(t.table(), "/nothing"), std::nullopt);
  EXPECT_EQ(find(t.table(), "/absent"), std::nullopt);
}

TEST(EmbeddedContent, LargeFilesRoundTrip) {
  std::string big;
  // Gives nearly a megabyte of varied but repeatable text. The largest product, 199999 * 7919 =
  // 1583792081, still fits a 32-bit int.
  for (int i = 0; i < 200000; ++i) big += std::to_string(i * 7919 % 10007) + ',';
  SmallTable t(Files{{"/big.js", big}});
  EXPECT_EQ(find(t.table(), "/big.js"), big);
}

TEST(EmbeddedAppTable, HoldsTheStartPage) {
  const Table files = app_files();
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(files.empty());
  for (const File& f : files) {
    EXPECT_EQ(f.key.substr(0, 1), "/") << f.key;
    // Decompresses each entry, so a damaged one fails here by name instead of being answered with
    // the start page.
    EXPECT_TRUE(find(files, f.key).has_value()) << f.key;
  }
  Result<Asset> start = serve_path(files, "/");
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(start->key, "/index.html");
  EXPECT_EQ(start->content_type, "text/html");
}

}  // namespace
}  // namespace quillory::embedded
