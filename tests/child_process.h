// Starting a program as a child process with its standard output on a pipe, and waiting for the
// first line it prints: the ready line of quillory-serve, the "ready" of the torn writer.
#pragma once

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace quillory::testing {

struct StartedChild {
  pid_t pid = -1;
  std::string first_line;
};

// Runs `argv` (argv[0] is the program's path) in `work_dir` (the current folder when empty) and
// returns once the child has printed its first line or closed its output.
inline StartedChild start_child(const std::vector<std::string>& argv, const std::filesystem::path& work_dir = {}) {
  StartedChild child;
  int out[2];
  if (::pipe(out) != 0) return child;
  child.pid = ::fork();
  if (child.pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    if (!work_dir.empty() && ::chdir(work_dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') child.first_line += c;
  ::close(out[0]);
  return child;
}

// The port and token of quillory-serve's ready line; port 0 when the line is not one.
struct ServingAddress {
  int port = 0;
  std::string token;
};

inline ServingAddress serving_address(const std::string& ready_line) {
  std::smatch m;
  if (!std::regex_match(ready_line, m, std::regex(R"(Quillory serving at http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))"))) {
    return {};
  }
  return {std::stoi(m[1]), m[2]};
}

}  // namespace quillory::testing
