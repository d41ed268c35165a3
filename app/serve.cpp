// HTTP transport over Core::invoke for browsers, end-to-end tests and benchmarks, on libmicrohttpd:
// one epoll thread reads and writes every connection, so a client that sends slowly, or not at all,
// delays no one else; a command whose request has arrived in full is handed to the thread in
// listen() and its connection suspended until the reply is ready. The loop holds a bounded number
// of connections; when all are taken, the one that has waited longest for a request gives way to
// the newest, so a flood of idle connections cannot shut a command out.
#include "serve.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <list>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>

#include "dialog_paths.h"
#include "embedded_files.h"
#include "json_text.h"

namespace quillory::serve {
namespace {

constexpr std::string_view kInvokePrefix = "/invoke/";
// The browser's save "dialog" is a prompt for a path; this completes the typed path as the desktop
// shell's dialog does and says whether saving there replaces a file, so the page can ask first.
constexpr std::string_view kSaveTargetPath = "/dialog/save-target";
constexpr const char* kJson = "application/json";
// The request context of a GET or HEAD, which needs nothing kept between calls.
char kFileRequest;

std::string json_string(const std::string& text) {
  JsonWriter w;
  w.string(text);
  return w.take();
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Whether an Accept-Encoding value takes Brotli: "br" with a weight above zero, or, when "br" is not
// named, "*" with one.
bool accepts_brotli(const char* header) {
  if (header == nullptr) return false;
  std::string_view rest(header);
  int br = -1, any = -1;  // -1: not named; 0: refused; 1: accepted
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const std::size_t semi = item.find(';');
    const std::string_view coding = trim(item.substr(0, semi));
    bool accepted = true;
    for (std::string_view params = semi == std::string_view::npos ? std::string_view() : item.substr(semi + 1);
         !params.empty();) {
      const std::size_t next = params.find(';');
      const std::string_view param = trim(params.substr(0, next));
      params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
      if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
        // A weight is 0 to 1 with at most three decimals; only whether it is above zero matters.
        const std::string_view weight = trim(param.substr(2));
        accepted = weight.find_first_not_of("0.") != std::string_view::npos;
      }
    }
    if (iequals(coding, "br")) br = accepted;
    if (coding == "*") any = accepted;
  }
  return br >= 0 ? br == 1 : any == 1;
}

void add_header(MHD_Response* response, const char* name, const std::string& value) {
  MHD_add_response_header(response, name, value.c_str());
}

// Queues `body` as the answer; the response takes the text over without copying it.
MHD_Result answer(MHD_Connection* c, unsigned status, std::string body, const std::string& type,
                  std::initializer_list<std::pair<const char*, const char*>> headers = {}) {
  auto* owned = new std::string(std::move(body));
  MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
      owned->size(), owned->data(), [](void* p) { delete static_cast<std::string*>(p); }, owned);
  if (response == nullptr) {
    delete owned;
    return MHD_NO;
  }
  if (!type.empty()) add_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  for (const auto& [name, value] : headers) MHD_add_response_header(response, name, value);
  const MHD_Result queued = MHD_queue_response(c, status, response);
  MHD_destroy_response(response);
  return queued;
}

std::string file_type(const std::string& content_type) {
  // HTML goes out as UTF-8 text (the lookup has replaced invalid sequences), so say so.
  return content_type == "text/html" ? "text/html; charset=utf-8" : content_type;
}

// One POST /invoke (or save-target) request from its headers to its reply.
struct Call {
  MHD_Connection* connection = nullptr;
  std::string command;
  bool save_target = false;
  std::string body;
  bool queued = false;  // handed to the command thread
  unsigned status = 0;  // with `answer`, once the command thread is done with the call
  std::string answer;
};

// A connection as the event loop sees it, to choose which one gives way when all are taken.
struct Peer {
  int fd = -1;
  bool served = false;   // has sent the head of a request
  bool leaving = false;  // told to go, not yet closed
  std::list<Peer*>* list = nullptr;
  std::list<Peer*>::iterator at;
};

Peer* peer_of(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info != nullptr ? static_cast<Peer*>(info->socket_context) : nullptr;
}

// Descriptors the process needs besides its connections: the listening socket, the event loop's
// own, the standard streams, the project's database with its journal, the settings file, a PDF
// being written.
constexpr rlim_t kSpareDescriptors = 64;
// Connections the library may accept in one go, before the newest of them can make room.
constexpr unsigned kAcceptBurst = 16;

// How many connections may be held: `wanted`, or fewer when the descriptor limit cannot be raised
// far enough. The soft limit (often 1,024) is raised as far as needed, within the hard limit.
unsigned connection_room(unsigned wanted) {
  const rlim_t needed = rlim_t{wanted} + kAcceptBurst + kSpareDescriptors;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return wanted;
  const rlim_t reserved = kAcceptBurst + kSpareDescriptors;
  return limit.rlim_cur > reserved + 16 ? static_cast<unsigned>(limit.rlim_cur - reserved) : 16;
}

unsigned status_of(Reply::Kind kind) {
  switch (kind) {
    case Reply::Kind::Ok: return MHD_HTTP_OK;
    case Reply::Kind::Error: return MHD_HTTP_BAD_REQUEST;
    case Reply::Kind::UnknownCommand: return MHD_HTTP_NOT_FOUND;
  }
  return MHD_HTTP_INTERNAL_SERVER_ERROR;
}

// {"path": typed, "extensions": [...], "folder": proposed} to {"path": completed, "replaces": bool}, or
// 400 with the reason.
Reply answer_save_target(const std::string& body) {
  const Json args = Json::parse(body, nullptr, false);
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
    return {Reply::Kind::Error, json_string("save-target: \"path\" must be a string")};
  }
  std::vector<std::string> extensions;
  if (const auto it = args.find("extensions"); it != args.end() && !it->is_null()) {
    if (!it->is_array()) return {Reply::Kind::Error, json_string("save-target: \"extensions\" must be a list")};
    for (const Json& e : *it) {
      if (!e.is_string()) return {Reply::Kind::Error, json_string("save-target: \"extensions\" must be a list")};
      extensions.push_back(e.get<std::string>());
    }
  }
  std::string folder;
  if (const auto it = args.find("folder"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) return {Reply::Kind::Error, json_string("save-target: \"folder\" must be a string")};
    folder = it->get<std::string>();
  }
  const bridge::SaveTarget target = bridge::save_target(args["path"].get<std::string>(), extensions, folder);
  JsonWriter w;
  w.begin_object();
  w.key("path");
  w.string(target.path);
  w.key("replaces");
  w.boolean(target.replaces);
  w.end_object();
  return {Reply::Kind::Ok, w.take()};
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
  Impl(Core& c, std::string t, embedded::Table f, Limits l) : core(c), token(std::move(t)), files(f), limits(l) {}

  Core& core;
  std::string token;
  embedded::Table files;
  Limits limits;
  int listen_fd = -1;  // bound by bind(), owned by the daemon once it runs
  MHD_Daemon* daemon = nullptr;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Call*> waiting;  // complete requests, in order of arrival
  bool stopping = false;

  // Only the library's event thread touches the peers.
  unsigned held_limit = 0;
  std::list<Peer*> idle_peers;  // waiting for the head of a request, longest waiting first
  std::list<Peer*> busy_peers;  // with a request under way, or leaving

  MHD_Result on_request(MHD_Connection* c, std::string_view url, std::string_view method, const char* upload,
                        std::size_t* upload_size, void** context);
  MHD_Result answer_file(MHD_Connection* c, std::string_view url);
  MHD_Result begin_call(MHD_Connection* c, std::string_view url, void** context);
  MHD_Result begin_save_target(MHD_Connection* c, void** context);
  MHD_Result accept_call(MHD_Connection* c, Call* call, void** context);
  void run_commands();

  void connection_started(MHD_Connection* c, void** socket_context);
  void connection_closed(void** socket_context);
  void request_began(MHD_Connection* c);
  void request_ended(MHD_Connection* c);
  void move(Peer* peer, std::list<Peer*>& to) {
    to.splice(to.end(), *peer->list, peer->at);
    peer->list = &to;
  }
};

void Server::Impl::connection_started(MHD_Connection* c, void** socket_context) {
  auto* peer = new Peer;
  if (const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)) {
    peer->fd = info->connect_fd;
    // Answers leave as soon as they are written, not after the client's delayed acknowledgement.
    const int on = 1;
    ::setsockopt(peer->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  peer->list = &idle_peers;
  peer->at = idle_peers.insert(idle_peers.end(), peer);
  *socket_context = peer;
  if (idle_peers.size() + busy_peers.size() <= held_limit || idle_peers.front() == peer) return;
  // Shut down, the socket reads as ended and the library closes the connection as if the client had.
  Peer* oldest = idle_peers.front();
  ::shutdown(oldest->fd, SHUT_RDWR);
  oldest->leaving = true;
  move(oldest, busy_peers);
}

void Server::Impl::connection_closed(void** socket_context) {
  auto* peer = static_cast<Peer*>(*socket_context);
  if (peer == nullptr) return;
  peer->list->erase(peer->at);
  delete peer;
  *socket_context = nullptr;
}

// A client that has sent a whole head is a real one: from then on it has the idle timeout of a
// kept-alive connection instead of the short one for a first head.
void Server::Impl::request_began(MHD_Connection* c) {
  Peer* peer = peer_of(c);
  if (peer == nullptr || peer->leaving) return;
  if (!peer->served) {
    peer->served = true;
    MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, limits.idle_timeout_seconds);
  }
  move(peer, busy_peers);
}

void Server::Impl::request_ended(MHD_Connection* c) {
  Peer* peer = peer_of(c);
  if (peer != nullptr && !peer->leaving) move(peer, idle_peers);
}

MHD_Result Server::Impl::answer_file(MHD_Connection* c, std::string_view url) {
  if (accepts_brotli(MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_ACCEPT_ENCODING))) {
    Result<embedded::StoredAsset> stored = embedded::serve_stored(files, embedded::url_path(url));
    if (stored && stored->exact) {
      // The stream as the build stored it: the table lives as long as the program.
      MHD_Response* response = MHD_create_response_from_buffer(
          stored->brotli.size(), const_cast<unsigned char*>(stored->brotli.data()), MHD_RESPMEM_PERSISTENT);
      if (response == nullptr) return MHD_NO;
      add_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, file_type(stored->content_type));
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "br");
      MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, MHD_HTTP_HEADER_ACCEPT_ENCODING);
      const MHD_Result queued = MHD_queue_response(c, MHD_HTTP_OK, response);
      MHD_destroy_response(response);
      return queued;
    }
  }
  Result<embedded::Asset> asset = embedded::serve_path(files, embedded::url_path(url));
  if (!asset) return answer(c, MHD_HTTP_NOT_FOUND, asset.error().text(), "text/plain; charset=utf-8");
  return answer(c, MHD_HTTP_OK, std::move(asset->bytes), file_type(asset->content_type),
                {{MHD_HTTP_HEADER_VARY, MHD_HTTP_HEADER_ACCEPT_ENCODING}});
}

// Everything that can refuse a call is decided from its headers, before any of its body is read.
MHD_Result Server::Impl::begin_call(MHD_Connection* c, std::string_view url, void** context) {
  const std::string_view name = url.substr(kInvokePrefix.size());
  if (name.empty() || name.find('/') != std::string_view::npos) return answer(c, MHD_HTTP_NOT_FOUND, "", "");
  auto* call = new Call;
  call->command = embedded::percent_decode(name);
  return accept_call(c, call, context);
}

MHD_Result Server::Impl::begin_save_target(MHD_Connection* c, void** context) {
  auto* call = new Call;
  call->save_target = true;
  return accept_call(c, call, context);
}

// Takes `call` on when its token and length pass; otherwise answers and drops it.
MHD_Result Server::Impl::accept_call(MHD_Connection* c, Call* call, void** context) {
  std::unique_ptr<Call> owned(call);
  const char* given = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "X-Quillory-Token");
  if (given == nullptr || !constant_time_equal(given, token)) {
    return answer(c, MHD_HTTP_FORBIDDEN, json_string("forbidden: missing or wrong token"), kJson);
  }
  std::size_t length = 0;
  if (const char* header = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
    const std::string_view text(header);
    // The library has already refused a length that is not a number.
    if (std::from_chars(text.data(), text.data() + text.size(), length).ec != std::errc() || length > limits.max_body) {
      return answer(c, MHD_HTTP_CONTENT_TOO_LARGE,
                    json_string("request body larger than " + std::to_string(limits.max_body) + " bytes"), kJson);
    }
  }
  call->connection = c;
  call->body.reserve(length);
  *context = owned.release();
  return MHD_YES;
}

MHD_Result Server::Impl::on_request(MHD_Connection* c, std::string_view url, std::string_view method,
                                    const char* upload, std::size_t* upload_size, void** context) {
  if (*context == &kFileRequest) return *upload_size != 0 ? (*upload_size = 0, MHD_YES) : answer_file(c, url);
  auto* call = static_cast<Call*>(*context);
  if (call == nullptr) {
    request_began(c);
    if (method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD) {
      // Answered once the request is complete: an answer given before that closes the connection.
      *context = &kFileRequest;
      return MHD_YES;
    }
    if (method != MHD_HTTP_METHOD_POST) {
      return answer(c, MHD_HTTP_METHOD_NOT_ALLOWED, "", "", {{MHD_HTTP_HEADER_ALLOW, "GET, HEAD, POST"}});
    }
    if (url == kSaveTargetPath) return begin_save_target(c, context);
    if (!url.starts_with(kInvokePrefix)) return answer(c, MHD_HTTP_NOT_FOUND, "", "");
    return begin_call(c, url, context);
  }
  if (*upload_size != 0) {
    // A body without a length that runs past the limit: nothing can be answered while it is still
    // arriving, so the connection is dropped.
    if (*upload_size > limits.max_body - call->body.size()) return MHD_NO;
    call->body.append(upload, *upload_size);
    *upload_size = 0;
    return MHD_YES;
  }
  if (call->status != 0) return answer(c, call->status, std::move(call->answer), kJson);
  if (call->queued) return MHD_YES;
  {
    std::lock_guard lock(mutex);
    if (!stopping) {
      MHD_suspend_connection(c);
      call->queued = true;
      waiting.push_back(call);
      wake.notify_one();
      return MHD_YES;
    }
  }
  return answer(c, MHD_HTTP_SERVICE_UNAVAILABLE, json_string("the server is stopping"), kJson);
}

void Server::Impl::run_commands() {
  for (;;) {
    Call* call = nullptr;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping || !waiting.empty(); });
      if (stopping) break;
      call = waiting.front();
      waiting.pop_front();
    }
    Reply reply = call->save_target ? answer_save_target(call->body) : core.invoke_text(call->command, call->body);
    call->body = std::string();  // a large upload is not held while the reply goes out
    call->answer = std::move(reply.json);
    call->status = status_of(reply.kind);
    MHD_resume_connection(call->connection);
  }
  // No connection may stay suspended when the daemon stops: the calls not yet run are refused.
  std::deque<Call*> left;
  {
    std::lock_guard lock(mutex);
    left.swap(waiting);
  }
  for (Call* call : left) {
    call->answer = json_string("the server is stopping");
    call->status = MHD_HTTP_SERVICE_UNAVAILABLE;
    MHD_resume_connection(call->connection);
  }
}

Server::Server(Core& core, std::string token, embedded::Table files, Limits limits)
    : impl_(std::make_unique<Impl>(core, std::move(token), files, limits)) {}

Server::~Server() {
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
}

int Server::bind(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
  impl_->listen_fd = fd;
  return ntohs(address.sin_port);
}

bool Server::listen() {
  Impl& impl = *impl_;
  if (impl.listen_fd < 0) return false;
  const auto on_request = [](void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                             const char* upload, std::size_t* upload_size, void** context) {
    return static_cast<Impl*>(cls)->on_request(c, url, method, upload, upload_size, context);
  };
  const auto on_completed = [](void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
    if (*context != &kFileRequest) delete static_cast<Call*>(*context);
    *context = nullptr;
    static_cast<Impl*>(cls)->request_ended(c);
  };
  const auto on_connection = [](void* cls, MHD_Connection* c, void** socket_context,
                                MHD_ConnectionNotificationCode code) {
    Impl& self = *static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) self.connection_started(c, socket_context);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) self.connection_closed(socket_context);
  };
  // Targets stay as sent: the file lookup percent-decodes the path itself, exactly once.
  const auto keep_escapes = [](void*, MHD_Connection*, char* s) { return std::string_view(s).size(); };

  impl.held_limit = connection_room(impl.limits.max_connections);
  impl.daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
      static_cast<MHD_AccessHandlerCallback>(on_request), &impl,                       //
      MHD_OPTION_LISTEN_SOCKET, impl.listen_fd,                                        //
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, impl.limits.max_head,                        //
      MHD_OPTION_CONNECTION_TIMEOUT, impl.limits.head_timeout_seconds,                 //
      MHD_OPTION_CONNECTION_LIMIT, impl.held_limit + kAcceptBurst,                     //
      MHD_OPTION_NOTIFY_COMPLETED, static_cast<MHD_RequestCompletedCallback>(on_completed), &impl,
      MHD_OPTION_NOTIFY_CONNECTION, static_cast<MHD_NotifyConnectionCallback>(on_connection), &impl,
      MHD_OPTION_UNESCAPE_CALLBACK, static_cast<std::size_t (*)(void*, MHD_Connection*, char*)>(keep_escapes),
      nullptr, MHD_OPTION_END);
  if (impl.daemon == nullptr) return false;
  impl.listen_fd = -1;
  impl.run_commands();
  MHD_stop_daemon(impl.daemon);
  impl.daemon = nullptr;
  return true;
}

void Server::stop() {
  std::lock_guard lock(impl_->mutex);
  impl_->stopping = true;
  impl_->wake.notify_all();
}

}  // namespace quillory::serve
