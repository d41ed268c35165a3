// quillory-serve [--port N] [--data-dir DIR]
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app_config.h"
#include "serve.h"

int main(int argc, char** argv) {
  // A large answer (a few MB of JSON) is built by growing one text. By default the heap returns
  // that memory to the system after each answer and the next one faults every page in again, which
  // made such commands two to three times slower than the command itself. Blocks up to 32 MiB come
  // from the heap and up to 64 MiB of free heap is kept for the next answer; anything larger (a big
  // upload) is mapped on its own and returned as soon as it is freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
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
