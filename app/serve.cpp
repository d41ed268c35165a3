// HTTP transport over Core::invoke for browsers, end-to-end tests and benchmarks.
#include "serve.h"

#include <httplib.h>

#include <mutex>
#include <random>

#include "embedded_files.h"
#include "json_text.h"

namespace quillory::serve {
namespace {

std::string json_string(const std::string& text) {
  JsonWriter w;
  w.string(text);
  return w.take();
}

bool constant_time_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string make_token() {
  std::random_device rd;
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token += hex[rd() & 0xF];
  return token;
}

struct Server::Impl {
  Core& core;
  std::string token;
  embedded::Table files;
  httplib::Server http;
  std::mutex command_mutex;  // commands run one at a time, as on the desktop shell's thread
};

Server::Server(Core& core, std::string token, embedded::Table files)
    : impl_(new Impl{core, std::move(token), files, {}, {}}) {
  auto& impl = *impl_;
  impl.http.Post(R"(/invoke/([^/]+))", [&impl](const httplib::Request& req, httplib::Response& res) {
    if (!constant_time_equal(req.get_header_value("X-Quillory-Token"), impl.token)) {
      res.status = 403;
      res.set_content(json_string("forbidden: missing or wrong token"), "application/json");
      return;
    }
    const std::string command = req.matches[1];
    Reply reply;
    {
      std::lock_guard lock(impl.command_mutex);
      reply = impl.core.invoke_text(command, req.body);
    }
    res.status = reply.kind == Reply::Kind::Ok ? 200 : reply.kind == Reply::Kind::Error ? 400 : 404;
    res.set_content(reply.json, "application/json");
  });
  impl.http.Get(R"(/.*)", [&impl](const httplib::Request& req, httplib::Response& res) {
    // The raw target, not req.path: the lookup percent-decodes the path itself, exactly once.
    Result<embedded::Asset> asset = embedded::serve_path(impl.files, embedded::url_path(req.target));
    if (!asset) {
      res.status = 404;
      res.set_content(asset.error().text(), "text/plain; charset=utf-8");
      return;
    }
    // HTML goes out as UTF-8 text (the lookup has replaced invalid sequences), so say so.
    const bool html = asset->content_type == "text/html";
    res.set_content(asset->bytes, html ? "text/html; charset=utf-8" : asset->content_type);
  });
}

Server::~Server() = default;

int Server::bind(int port) {
  if (port == 0) return impl_->http.bind_to_any_port("127.0.0.1");
  return impl_->http.bind_to_port("127.0.0.1", port) ? port : -1;
}

bool Server::listen() { return impl_->http.listen_after_bind(); }
void Server::stop() { impl_->http.stop(); }

}  // namespace quillory::serve
