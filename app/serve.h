// The loopback front: the interface files on GET, the command set on POST /invoke/<command>,
// guarded by a per-start token. Connections are served side by side by one event loop, so a slow
// or idle client holds no thread; the commands themselves run one at a time on the thread that
// called listen(), as on the desktop shell's command thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "embedded_files.h"
#include "lib.h"

namespace quillory::serve {

struct Options {
  int port = 0;          // 0: any free port
  std::string data_dir;  // empty: the per-user data directory
};

struct Limits {
  // The largest command body: 512 MiB. The largest request is a PDF sent as base64 to
  // save_pdf_to_path, and a page in Chromium cannot build a text much longer than 512 MiB.
  std::size_t max_body = std::size_t{512} << 20;
  // What one connection may hold of a request's line and headers together (the library's memory
  // pool per connection); more is refused with 414 or 431 and the connection closed. Above 32 KiB
  // the library maps each pool on its own, which made every new connection cost milliseconds.
  std::size_t max_head = std::size_t{32} << 10;
  // A connection that sends or reads nothing for this long is closed.
  unsigned idle_timeout_seconds = 60;
  // A new connection that goes quiet for this long before the head of its first request is complete
  // is closed: a browser sends its head at once, so only a stuck or hostile client waits that long.
  unsigned head_timeout_seconds = 10;
  // The most connections held at once (fewer when the process may not open that many descriptors).
  // Each holds at most `max_head` of request head. When all are taken, a new connection still gets
  // in: the one that has waited longest for a request gives way to it.
  unsigned max_connections = 8192;
};

// A random token, new at every start.
std::string make_token();

class Server {
 public:
  // `files` answers GET requests; the interface built into the program unless a test gives its own.
  Server(Core& core, std::string token, embedded::Table files = embedded::app_files(), Limits limits = {});
  ~Server();
  // Binds 127.0.0.1 on `port` (0 = any free port); returns the bound port or -1.
  int bind(int port);
  // Serves until stop(), running the commands on the calling thread; returns false if serving could
  // not start.
  bool listen();
  // Safe from any thread, before or during listen().
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillory::serve
