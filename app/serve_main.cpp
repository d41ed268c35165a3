// quillory-serve [--port N] [--data-dir DIR]
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app_config.h"
#include "serve.h"

int main(int argc, char** argv) {
  quillory::serve::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) {
        std::cerr << "quillory-serve: --port takes a number from 0 to 65535\n";
        return 2;
      }
      options.port = static_cast<int>(port);
    } else if (arg == "--data-dir" && i + 1 < argc) {
      options.data_dir = argv[++i];
    } else {
      std::cerr << "usage: quillory-serve [--port N] [--data-dir DIR]\n";
      return 2;
    }
  }

  quillory::Core core(options.data_dir.empty()
                          ? quillory::AppHandle::for_identifier(quillory::app_config::kIdentifier)
                          : quillory::AppHandle::with_data_dir(options.data_dir));
  const std::string token = quillory::serve::make_token();
  quillory::serve::Server server(core, token);
  const int port = server.bind(options.port);
  if (port <= 0) {
    std::cerr << "quillory-serve: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  std::cout << "Quillory serving at http://127.0.0.1:" << port << "/?token=" << token << std::endl;
  return server.listen() ? 0 : 1;
}
