// The loopback front: the interface files on GET, the command set on POST /invoke/<command>,
// answered one request at a time and guarded by a per-start token.
#pragma once

#include <memory>
#include <string>

#include "embedded_files.h"
#include "lib.h"

namespace quillory::serve {

struct Options {
  int port = 0;          // 0: any free port
  std::string data_dir;  // empty: the per-user data directory
};

// A random token, new at every start.
std::string make_token();

class Server {
 public:
  // `files` answers GET requests; the interface built into the program unless a test gives its own.
  Server(Core& core, std::string token, embedded::Table files = embedded::app_files());
  ~Server();
  // Binds 127.0.0.1 on `port` (0 = any free port); returns the bound port or -1.
  int bind(int port);
  // Serves until stop(); returns false if the listener failed.
  bool listen();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillory::serve
