// quillory-bench-idle-clients SERVE [--idle N] [--flood N] [--heavy N]
//
// Starts SERVE (quillory-serve) and measures how long a command with the token waits for its answer
// while many connections hang on without finishing a request, and once they are gone; beside each
// figure, the server's resident memory and open descriptors (/proc/PID).
//   --idle N   connections that each sent half a request line (default 5,000)
//   --flood N  more such connections than the server may hold (default 12,000)
//   --heavy N  connections that each sent 31 KiB of headers without ending them (default 5,000)
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class Socket {
 public:
  // Connected, or not when the server has not taken the connection within `timeout`.
  Socket(int port, std::chrono::seconds timeout) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const timeval limit{static_cast<time_t>(timeout.count()), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Whether the server has closed the connection (without waiting).
  bool closed_by_peer() const {
    pollfd p{fd_, POLLIN, 0};
    char c;
    return fd_ < 0 || (::poll(&p, 1, 0) == 1 && ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0);
  }
  // The status of the answer, once its head has arrived; none within `timeout`.
  std::optional<int> status(Clock::time_point deadline) {
    std::string got;
    while (got.find("\r\n\r\n") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return std::atoi(got.c_str() + 9);
  }

 private:
  int fd_;
};

struct Server {
  pid_t pid = -1;
  int port = 0;
  std::string token;
};

long proc_status_kib(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

long open_descriptors(pid_t pid) {
  std::error_code ec;
  long n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    ++n;
  }
  return n;
}

// Milliseconds from connecting to the head of the answer to a command on a new connection; -1 when
// none came within 30 s.
double command_ms(const Server& server) {
  const auto start = Clock::now();
  Socket s(server.port, std::chrono::seconds(30));
  const std::string body = "{}";
  s.send("POST /invoke/get_app_settings HTTP/1.1\r\nHost: x\r\nX-Quillory-Token: " + server.token +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  const auto status = s.status(start + std::chrono::seconds(30));
  if (!status || *status != 200) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string ms_text(double ms) {
  if (ms < 0) return "no answer within 30 s";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", ms);
  return text;
}

void report(const Server& server, const char* when, double ms) {
  std::printf("  %-44s command %-22s resident %7.1f MiB (peak %7.1f), %6ld descriptors\n", when, ms_text(ms).c_str(),
              static_cast<double>(proc_status_kib(server.pid, "VmRSS:")) / 1024,
              static_cast<double>(proc_status_kib(server.pid, "VmHWM:")) / 1024,
              open_descriptors(server.pid));
  std::fflush(stdout);
}

// Opens `count` connections that each send `bytes`; how many the server took.
std::vector<std::unique_ptr<Socket>> hang_on(const Server& server, int count, const std::string& bytes) {
  const auto start = Clock::now();
  std::vector<std::unique_ptr<Socket>> held;
  int refused = 0;
  for (int i = 0; i < count; ++i) {
    auto s = std::make_unique<Socket>(server.port, std::chrono::seconds(3));
    if (!s->connected() || !s->send(bytes)) {
      ++refused;
      continue;
    }
    held.push_back(std::move(s));
  }
  std::printf("  opened %d connections in %.2f s (%d not taken within 3 s)\n", count,
              std::chrono::duration<double>(Clock::now() - start).count(), refused);
  return held;
}

// One round: `count` connections that each sent `bytes`, a command beside them, and again after.
void round(const Server& server, const char* title, int count, const std::string& bytes) {
  std::printf("%s\n", title);
  auto held = hang_on(server, count, bytes);
  report(server, "beside them", command_ms(server));
  const auto dropped = std::count_if(held.begin(), held.end(), [](const auto& s) { return s->closed_by_peer(); });
  std::printf("  %ld of them closed by the server so far\n", static_cast<long>(dropped));
  held.clear();
  report(server, "at once after they closed", command_ms(server));
  std::vector<double> after;
  for (int i = 0; i < 5; ++i) after.push_back(command_ms(server));
  std::sort(after.begin(), after.end());
  report(server, "median of the next 5", after[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillory-bench-idle-clients SERVE [--idle N] [--flood N] [--heavy N]\n");
    return 2;
  }
  int idle = 5000, flood = 12000, heavy = 5000;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    int& target = arg == "--idle" ? idle : arg == "--flood" ? flood : heavy;
    target = std::atoi(argv[i + 1]);
  }
  // This process holds every client end.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  std::printf("descriptor limit of this client: %llu\n", static_cast<unsigned long long>(limit.rlim_cur));

  const fs::path work = fs::temp_directory_path() / ("quillory-bench-idle-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const auto child = quillory::testing::start_child({fs::absolute(argv[1]).string(), "--port", "0", "--data-dir", (work / "data").string()}, work);
  const auto address = quillory::testing::serving_address(child.first_line);
  Server server{child.pid, address.port, address.token};
  if (server.port == 0) {
    std::fprintf(stderr, "the server did not start: %s\n", child.first_line.c_str());
    return 1;
  }

  report(server, "no other connections", command_ms(server));
  if (idle > 0) round(server, "half a request line each", idle, "POST /invo");
  if (heavy > 0) {
    round(server, "31 KiB of unfinished headers each", heavy, "GET / HTTP/1.1\r\nX-Filler: " + std::string(31 << 10, 'a'));
  }
  if (flood > 0) round(server, "a flood of half request lines", flood, "POST /invo");

  ::kill(server.pid, SIGTERM);
  ::waitpid(server.pid, nullptr, 0);
  fs::remove_all(work);
  return 0;
}
