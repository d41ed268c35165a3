#include "serve.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "brotli_compress.h"
#include "test_support.h"

namespace quillory::testing {
namespace {

// A loopback front on a free port, serving its own small table, stopped when the test ends.
class ServeFiles : public CoreTest {
 protected:
  void start(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [key, bytes] : files) stored_.emplace_back(key, *embedded::compress(bytes));
    for (const auto& [key, bytes] : stored_) {
      table_.push_back({key, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}});
    }
    server_ = std::make_unique<serve::Server>(core_, "token", table_);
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

  std::vector<std::pair<std::string, std::string>> stored_;
  std::vector<embedded::File> table_;
  std::unique_ptr<serve::Server> server_;
  std::thread thread_;
  int port_ = 0;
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

}  // namespace
}  // namespace quillory::testing
