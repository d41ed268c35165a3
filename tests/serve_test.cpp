#include "serve.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "brotli_compress.h"
#include "test_support.h"

namespace quillory::testing {
namespace {

using namespace std::chrono_literals;

struct Answer {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// One TCP connection that sends requests exactly as written and reads answers exactly as sent.
class Raw {
 public:
  explicit Raw(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Raw() {
    if (fd_ >= 0) ::close(fd_);
  }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  bool connected() const { return fd_ >= 0; }

  // False once the server no longer takes what is sent.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The next answer, or none when the connection closes or no whole answer arrives in time. An
  // answer to HEAD has no body, whatever its Content-Length says.
  std::optional<Answer> answer(std::chrono::milliseconds timeout = 10s, bool to_head = false) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t head_end;
    while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill(deadline)) return std::nullopt;
    }
    Answer a;
    const std::string head = buffer_.substr(0, head_end);
    if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) return std::nullopt;
    a.status = std::stoi(head.substr(9, 3));
    for (std::size_t at = head.find("\r\n"); at != std::string::npos;) {
      const std::size_t next = head.find("\r\n", at + 2);
      const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      at = next;
    }
    const std::string declared = a.header("content-length");
    const std::size_t length = to_head || declared.empty() ? 0 : std::stoul(declared);
    while (buffer_.size() < head_end + 4 + length) {
      if (!fill(deadline)) return std::nullopt;
    }
    a.body = buffer_.substr(head_end + 4, length);
    buffer_.erase(0, head_end + 4 + length);
    return a;
  }

  // Whether the server closes the connection within `timeout`, with nothing more sent to it.
  bool closed_by_server(std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fill(deadline)) {
    }
    return eof_;
  }

 private:
  bool fill(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[64 * 1024];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  std::string buffer_;
  bool eof_ = false;
};

constexpr char kToken[] = "token";

std::string post_request(const std::string& command, const std::string& body, const std::string& extra_headers = "") {
  return "POST /invoke/" + command + " HTTP/1.1\r\nHost: x\r\nX-Quillory-Token: " + kToken +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra_headers + "\r\n" + body;
}

std::string get_request(const std::string& target, const std::string& extra_headers = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra_headers + "\r\n";
}

// A loopback front on a free port, serving its own small table, stopped when the test ends.
class ServeFiles : public CoreTest {
 protected:
  void start(const std::vector<std::pair<std::string, std::string>>& files, serve::Limits limits = {}) {
    for (const auto& [key, bytes] : files) stored_.emplace_back(key, *embedded::compress(bytes));
    for (const auto& [key, bytes] : stored_) {
      table_.push_back({key, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}});
    }
    server_ = std::make_unique<serve::Server>(core_, kToken, table_, limits);
    port_ = server_->bind(0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->listen(); });
  }
  ~ServeFiles() override {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Result get(const std::string& target) {
    httplib::Client client("127.0.0.1", port_);
    client.set_url_encode(false);  // send the target exactly as written
    return client.Get(target.c_str());
  }

  // What the build stored for `key`.
  const std::string& stored(const std::string& key) const {
    for (const auto& [k, bytes] : stored_) {
      if (k == key) return bytes;
    }
    throw std::out_of_range(key);
  }

  std::vector<std::pair<std::string, std::string>> stored_;
  std::vector<embedded::File> table_;
  std::unique_ptr<serve::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

const std::vector<std::pair<std::string, std::string>> kSite = {
    {"/index.html", "<!doctype html><p>start</p>"},
    {"/assets/app.js", "export const greeting = 'Grüße';\n"},
};

TEST_F(ServeFiles, GetAnswersFromTheTableWithItsContentType) {
  start({{"/index.html", "<!doctype html><p>start</p>"},
         {"/assets/index-b.css", "body{}"},
         {"/assets/app.js", "export {}"},
         {"/a%25", "percent"}});
  struct Case {
    const char* target;
    const char* type;
    const char* body;
  };
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><p>start</p>"},
      {"/settings", "text/html; charset=utf-8", "<!doctype html><p>start</p>"},
      {"/assets/index%2Db.css", "text/css", "body{}"},
      {"/assets/app.js?v=2", "text/javascript", "export {}"},
      {"/a%2525", "text/html; charset=utf-8", "percent"},  // percent-decoded once, by the lookup
  };
  for (const Case& c : cases) {
    auto res = get(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, 200) << c.target;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.target;
    EXPECT_EQ(res->body, c.body) << c.target;
  }
}

TEST_F(ServeFiles, MissingAssetIsA404Text) {
  start({{"/app.js", "x"}});
  auto res = get("/missing/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(res->body, "asset not found: missing");
}

// A client that takes Brotli gets the stored stream byte for byte; any other gets the file itself.
TEST_F(ServeFiles, FilesGoOutAsStoredToClientsThatTakeBrotli) {
  start(kSite);
  struct Case {
    const char* accept_encoding;  // nullptr: no such header
    bool brotli;
  };
  const Case cases[] = {
      {nullptr, false},
      {"br", true},
      {"gzip, deflate, br, zstd", true},  // what Chromium sends
      {"BR;q=0.5", true},
      {"gzip, deflate", false},
      {"br;q=0, gzip", false},
      {"br;q=0.000", false},
      {"*", true},
      {"gzip, *;q=0.1", true},
      {"*, br;q=0", false},
      {"identity", false},
  };
  for (const Case& c : cases) {
    for (const auto& [target, key, text] : {std::tuple{"/assets/app.js", "/assets/app.js", kSite[1].second},
                                            std::tuple{"/", "/index.html", kSite[0].second}}) {
      SCOPED_TRACE(std::string(c.accept_encoding ? c.accept_encoding : "(none)") + " " + target);
      Raw raw(port_);
      ASSERT_TRUE(raw.send(get_request(target, c.accept_encoding ? std::string("Accept-Encoding: ") + c.accept_encoding + "\r\n" : "")));
      auto a = raw.answer();
      ASSERT_TRUE(a);
      EXPECT_EQ(a->status, 200);
      EXPECT_EQ(a->header("content-encoding"), c.brotli ? "br" : "");
      EXPECT_EQ(a->body, c.brotli ? stored(key) : text);
      EXPECT_EQ(a->header("vary"), "Accept-Encoding");
    }
  }
}

// The stored answer reads only as much of a file as decides its type; it must find the same file
// and the same type as the full lookup, however far into the file that decision lies.
TEST(StoredAnswer, AgreesWithTheDecompressedLookup) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/index.html", "<!doctype html><p>start</p>"},
      {"/app.js", "export {}"},
      {"/page.js", "\n\t <SCRIPT>html after all</SCRIPT>"},
      {"/late.css", std::string(100000, ' ') + "<div>html far down</div>"},
      {"/spaces.css", std::string(100000, ' ')},
      {"/font.woff2", std::string("wOF2") + std::string(20, '\0')},
      {"/icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/bad.html", "<p>\xff</p>"},
  };
  std::vector<std::pair<std::string, std::string>> stored;
  for (const auto& [key, bytes] : files) stored.emplace_back(key, *embedded::compress(bytes));
  std::vector<embedded::File> table;
  for (const auto& [key, bytes] : stored) {
    table.push_back({key, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}});
  }
  std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  for (const char* target : {"/", "/app.js", "/page.js", "/late.css", "/spaces.css", "/font.woff2", "/icon.svg",
                             "/docs", "/docs/", "/bad.html", "/nowhere"}) {
    SCOPED_TRACE(target);
    const auto full = embedded::serve_path(table, target);
    const auto quick = embedded::serve_stored(table, target);
    ASSERT_TRUE(full && quick);
    EXPECT_EQ(quick->key, full->key);
    EXPECT_EQ(quick->content_type, full->content_type);
    EXPECT_EQ(quick->exact, std::string_view(target) != "/bad.html");
  }
  EXPECT_EQ(embedded::serve_stored({}, "/x").error().text(), embedded::serve_path({}, "/x").error().text());
}

TEST_F(ServeFiles, HtmlThatIsNotUtf8IsSentRepairedEvenToBrotliClients) {
  start({{"/index.html", "<p>caf\xE9</p>"}});
  Raw raw(port_);
  ASSERT_TRUE(raw.send(get_request("/", "Accept-Encoding: br\r\n")));
  auto a = raw.answer();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->header("content-encoding"), "");
  EXPECT_EQ(a->body, "<p>caf\xEF\xBF\xBD</p>");
}

TEST_F(ServeFiles, CommandAnswersAreNeverCompressed) {
  start(kSite);
  Raw raw(port_);
  ASSERT_TRUE(raw.send(post_request("get_app_settings", "{}", "Accept-Encoding: gzip, deflate, br, zstd\r\n")));
  auto a = raw.answer();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(a->header("content-encoding"), "");
  EXPECT_EQ(a->header("content-type"), "application/json");
  EXPECT_TRUE(Json::parse(a->body).is_object()) << a->body;
}

// The browser's save "dialog" asks the front what a typed path stands for, with the token like a command.
TEST_F(ServeFiles, SaveTargetCompletesTheTypedPathAndSaysWhetherItReplacesAFile) {
  start(kSite);
  write_file(file("report.pdf"), "%PDF");
  const auto ask = [&](const std::string& body, const std::string& token) {
    httplib::Client client("127.0.0.1", port_);
    return client.Post("/dialog/save-target", {{"X-Quillory-Token", token}}, body, "application/json");
  };
  auto replaced = ask(Json({{"path", file("report")}, {"extensions", {"pdf"}}}).dump(), kToken);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->status, 200);
  EXPECT_EQ(Json::parse(replaced->body), Json({{"path", file("report.pdf")}, {"replaces", true}}));
  auto fresh = ask(Json({{"path", file("fresh")}, {"extensions", {"pdf"}}}).dump(), kToken);
  EXPECT_EQ(Json::parse(fresh->body), Json({{"path", file("fresh.pdf")}, {"replaces", false}}));
  EXPECT_EQ(ask(Json({{"path", 3}}).dump(), kToken)->status, 400);
  EXPECT_EQ(ask(Json({{"path", file("report")}}).dump(), "wrong")->status, 403);
}

// A browser sends everything over a few kept-alive connections: files and commands alike must
// leave the connection open for the next request.
TEST_F(ServeFiles, OneConnectionCarriesManyRequests) {
  start(kSite);
  Raw raw(port_);
  const std::string requests[] = {get_request("/", "Accept-Encoding: br\r\n"), post_request("get_app_settings", "{}"),
                                  get_request("/assets/app.js"), post_request("no_such_command", "{}"),
                                  "HEAD /assets/app.js HTTP/1.1\r\nHost: x\r\n\r\n", post_request("get_app_settings", "{}")};
  const int statuses[] = {200, 200, 200, 404, 200, 200};
  for (std::size_t i = 0; i < std::size(requests); ++i) {
    ASSERT_TRUE(raw.send(requests[i])) << i;
    auto a = raw.answer(10s, requests[i].starts_with("HEAD"));
    ASSERT_TRUE(a) << i;
    EXPECT_EQ(a->status, statuses[i]) << i;
    EXPECT_NE(a->header("connection"), "close") << i;
  }
}

// Every refusal is decided from the request's head: the answer comes although the body it
// announces is never sent, and the connection is closed rather than left to read that body.
TEST_F(ServeFiles, RefusalsComeBeforeTheBody) {
  start(kSite, {.max_body = 1000});
  struct Case {
    const char* label;
    std::string head;
    int status;
  };
  const auto head = [](const std::string& line, const std::string& headers) {
    return line + " HTTP/1.1\r\nHost: x\r\n" + headers + "Content-Length: 1000000000\r\n\r\n";
  };
  const Case cases[] = {
      {"no token", head("POST /invoke/save_pdf_to_path", ""), 403},
      {"wrong token", head("POST /invoke/save_pdf_to_path", "X-Quillory-Token: tokem\r\n"), 403},
      {"token prefix", head("POST /invoke/save_pdf_to_path", "X-Quillory-Token: tok\r\n"), 403},
      {"body over the limit", head("POST /invoke/save_pdf_to_path", "X-Quillory-Token: token\r\n"), 413},
      {"not a command path", head("POST /upload", "X-Quillory-Token: token\r\n"), 404},
      {"empty command name", head("POST /invoke/", "X-Quillory-Token: token\r\n"), 404},
      {"other method", head("PUT /invoke/get_app_settings", "X-Quillory-Token: token\r\n"), 405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Raw raw(port_);
    ASSERT_TRUE(raw.send(c.head));
    auto a = raw.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, c.status);
    EXPECT_TRUE(raw.closed_by_server());
  }
  EXPECT_FALSE(std::filesystem::exists(data_dir()));  // no command ran
}

TEST_F(ServeFiles, BodyLimitIsInclusive) {
  const std::size_t limit = 1000;
  start(kSite, {.max_body = limit});
  const auto padded = [](std::size_t size) { return "{}" + std::string(size - 2, ' '); };
  {
    Raw raw(port_);
    ASSERT_TRUE(raw.send(post_request("get_app_settings", padded(limit))));
    auto a = raw.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200) << a->body;
  }
  {
    Raw raw(port_);
    ASSERT_TRUE(raw.send(post_request("get_app_settings", padded(limit + 1))));
    auto a = raw.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 413);
  }
}

// Without a length the body can only be judged as it arrives: past the limit the connection is
// dropped, within it the command runs.
TEST_F(ServeFiles, ChunkedBodyIsHeldToTheLimit) {
  start(kSite, {.max_body = 1000});
  const auto chunked = [](const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return std::string("POST /invoke/get_app_settings HTTP/1.1\r\nHost: x\r\nX-Quillory-Token: token\r\n") +
           "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n";
  };
  {
    Raw raw(port_);
    ASSERT_TRUE(raw.send(chunked("{}")));
    auto a = raw.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
  }
  {
    Raw raw(port_);
    raw.send(chunked("{}" + std::string(2000, ' ')));
    EXPECT_FALSE(raw.answer());
    EXPECT_TRUE(raw.closed_by_server());
  }
}

TEST_F(ServeFiles, OversizedRequestLineOrHeaderBlockIsRefused) {
  start(kSite);
  const auto headers = [](int count, std::size_t size) {
    std::string block;
    for (int i = 0; i < count; ++i) block += "X-Filler-" + std::to_string(i) + ": " + std::string(size, 'v') + "\r\n";
    return block;
  };
  struct Case {
    const char* label;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"request line", get_request("/" + std::string(128 * 1024, 'a')), 414},
      {"many headers", get_request("/", headers(5000, 10)), 431},
      {"long headers", get_request("/", headers(20, 8000)), 431},
      {"a browser's request, generously", get_request("/" + std::string(8 * 1024, 'a'), headers(20, 200)), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Raw raw(port_);
    raw.send(c.request);
    auto a = raw.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, c.status);
  }
}

// Connections that send nothing, or stop halfway through a request, hold nothing that another
// client needs: a normal request is answered while they hang on, and each of them is still served
// when it finally completes its request.
TEST_F(ServeFiles, SlowAndIdleClientsDoNotHoldUpOthers) {
  start(kSite, {.idle_timeout_seconds = 600, .head_timeout_seconds = 600});
  std::vector<std::unique_ptr<Raw>> idle, halfway;
  for (int i = 0; i < 50; ++i) idle.push_back(std::make_unique<Raw>(port_));
  const std::string request = post_request("get_app_settings", "{}");
  const std::size_t cuts[] = {5, 30, 60, request.size() - 1};  // in the line, the headers, the body
  for (int i = 0; i < 8; ++i) {
    halfway.push_back(std::make_unique<Raw>(port_));
    ASSERT_TRUE(halfway.back()->send(request.substr(0, cuts[i % 4])));
  }

  for (int i = 0; i < 3; ++i) {
    Raw normal(port_);
    ASSERT_TRUE(normal.send(i % 2 ? get_request("/") : request));
    auto a = normal.answer();
    ASSERT_TRUE(a) << "request " << i << " was not answered while other clients hung on";
    EXPECT_EQ(a->status, 200);
  }

  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(halfway[i]->send(request.substr(cuts[i % 4])));
    auto a = halfway[i]->answer();
    ASSERT_TRUE(a) << i;
    EXPECT_EQ(a->status, 200);
  }
  for (auto& raw : idle) {
    ASSERT_TRUE(raw->send(get_request("/assets/app.js")));
    auto a = raw->answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
  }
}

// Raises this process's descriptor limit as far as its hard limit allows; whether `needed` fit.
bool allow_descriptors(rlim_t needed) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur < needed) {
    limit.rlim_cur = std::min(needed, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  }
  return limit.rlim_cur >= needed;
}

// Thousands of connections that sent half a request line and then nothing, as a stuck client or a
// hostile local program leaves them: a command with the token is answered while they are held, and
// again once they are gone.
TEST_F(ServeFiles, ACommandIsAnsweredBesideThousandsOfIdleConnections) {
  constexpr int kIdle = 5000;
  // Both ends of every connection are in this process.
  if (!allow_descriptors(2 * kIdle + 256)) GTEST_SKIP() << "needs " << 2 * kIdle + 256 << " descriptors";
  start(kSite);
  std::vector<std::unique_ptr<Raw>> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(std::make_unique<Raw>(port_));
    ASSERT_TRUE(idle.back()->connected()) << i;
    ASSERT_TRUE(idle.back()->send("POST /invo")) << i;
  }
  const auto command_status = [&] {
    Raw raw(port_);
    raw.send(post_request("get_app_settings", "{}"));
    const auto a = raw.answer();
    return a ? a->status : 0;
  };
  EXPECT_EQ(command_status(), 200) << "while " << kIdle << " idle connections are held";
  idle.clear();
  EXPECT_EQ(command_status(), 200) << "once the idle connections are gone";
}

// When every connection the front may hold is taken, the one that has waited longest for a request
// gives way to the newest: a command still gets through, and the latest idle clients keep theirs.
TEST_F(ServeFiles, AtTheConnectionLimitTheLongestIdleGivesWay) {
  constexpr int kHeld = 40, kIdle = 120;
  start(kSite, {.max_connections = kHeld});
  std::vector<std::unique_ptr<Raw>> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(std::make_unique<Raw>(port_));
    ASSERT_TRUE(idle.back()->send("GET /ind")) << i;
  }
  Raw command(port_);
  ASSERT_TRUE(command.send(post_request("get_app_settings", "{}")));
  auto a = command.answer();
  ASSERT_TRUE(a) << "no answer with every connection taken";
  EXPECT_EQ(a->status, 200);
  EXPECT_TRUE(idle.front()->closed_by_server());
  for (int i = kIdle - kHeld / 2; i < kIdle; ++i) {
    ASSERT_TRUE(idle[i]->send("ex.html HTTP/1.1\r\nHost: x\r\n\r\n")) << i;
    auto late = idle[i]->answer();
    ASSERT_TRUE(late) << i;
    EXPECT_EQ(late->status, 200) << i;
  }
}

// A new connection that sends nothing, or half a head, is closed after the short head timeout; one
// that has made a request may then stay idle for the longer idle timeout.
TEST_F(ServeFiles, AnUnfinishedFirstHeadHasTheShorterTimeout) {
  start(kSite, {.idle_timeout_seconds = 600, .head_timeout_seconds = 1});
  Raw silent(port_), half(port_), served(port_);
  ASSERT_TRUE(half.send("GET /ind"));
  ASSERT_TRUE(served.send(get_request("/")));
  ASSERT_TRUE(served.answer());
  EXPECT_TRUE(silent.closed_by_server());
  EXPECT_TRUE(half.closed_by_server());
  ASSERT_TRUE(served.send(get_request("/")));  // still open after the others were closed
  auto a = served.answer();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 200);
}

TEST_F(ServeFiles, IdleConnectionsAreClosedAfterTheTimeout) {
  start(kSite, {.idle_timeout_seconds = 1});
  Raw raw(port_);
  ASSERT_TRUE(raw.send(post_request("get_app_settings", "{}")));
  ASSERT_TRUE(raw.answer());
  EXPECT_TRUE(raw.closed_by_server());
}

// Stopping while one command runs and others wait for it: every waiting connection is resumed (an
// answer, or a closed connection), and the server stops instead of hanging on them.
TEST_F(ServeFiles, StoppingWithCallsInFlightLeavesNoneHanging) {
  start(kSite);
  std::vector<std::unique_ptr<Raw>> clients;
  // A body that takes the core a while to read, then, once it is likely running, calls that queue
  // behind it. The pauses only make that likely; whatever state each call is in, none may hang.
  clients.push_back(std::make_unique<Raw>(port_));
  ASSERT_TRUE(clients.back()->send(post_request("get_app_settings", "{}" + std::string(32 << 20, ' '))));
  std::this_thread::sleep_for(100ms);
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<Raw>(port_));
    ASSERT_TRUE(clients.back()->send(post_request("get_app_settings", "{}")));
  }
  std::this_thread::sleep_for(20ms);
  server_->stop();
  thread_.join();
  for (auto& client : clients) {
    if (auto a = client->answer()) {
      EXPECT_TRUE(a->status == 200 || a->status == 503) << a->status;
    } else {
      EXPECT_TRUE(client->closed_by_server());
    }
  }
}

// Requests from many connections at once still reach the core one at a time: every write is
// answered and lands, none is lost to another running beside it.
TEST_F(ServeFiles, CommandsFromManyClientsRunOneAtATime) {
  start(kSite);
  {
    Raw raw(port_);
    ASSERT_TRUE(raw.send(post_request("create_project", Json({{"path", file("show.db")}, {"title", "Show"}}).dump())));
    auto a = raw.answer();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->status, 200) << a->body;
  }
  constexpr int kClients = 8, kWrites = 25;
  std::atomic<int> failures = 0;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port_);
      client.set_keep_alive(true);
      for (int w = 0; w < kWrites; ++w) {
        const Json args = {{"input", {{"day_number", c * kWrites + w + 1}}}};
        auto res = client.Post("/invoke/upsert_story_day", {{"X-Quillory-Token", kToken}}, args.dump(), "application/json");
        if (!res || res->status != 200) ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures, 0);

  Raw raw(port_);
  ASSERT_TRUE(raw.send(post_request("list_story_days", "{}")));
  auto a = raw.answer();
  ASSERT_TRUE(a);
  std::set<std::int64_t> days;
  for (const auto& day : Json::parse(a->body)) days.insert(day["day_number"].get<std::int64_t>());
  EXPECT_EQ(days.size(), static_cast<std::size_t>(kClients * kWrites));
}

}  // namespace
}  // namespace quillory::testing
