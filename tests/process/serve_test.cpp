// quillory-serve as a process: the ready line, the token, status codes, a project round trip, hostile
// requests that must not raise its memory, and a sweep of malformed arguments to every command that
// must leave the server answering.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../child_process.h"
#include "lib.h"

namespace quillory::testing {
namespace {

namespace fs = std::filesystem;

// Owns one server child for the length of a test. The constructor starts it and takes port and
// token from its first output line; post and get then open a new connection for each call.
class ServeProcess {
 public:
  explicit ServeProcess(const fs::path& work_dir) {
    // Port 0 lets the system pick a free port, so servers running side by side do not collide; the
    // real number comes back in the ready line. The data directory lies under the test's own
    // folder.
    const auto child = start_child(
        {QUILLORY_SERVE_BIN, "--port", "0", "--data-dir", (work_dir / "data").string()}, work_dir);
    pid_ = child.pid;
    ready_line_ = child.first_line;
    const auto address = serving_address(ready_line_);
    port_ = address.port;
    token_ = address.token;
  }
  ~ServeProcess() {
    // Without the guard, a pid_ still at -1 would make kill signal every process the user may
    // signal. The blocking wait means the server is gone, and reaped, when the destructor returns.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // With WNOHANG, waitpid gives 0 while the child still runs and its pid once it has ended. That
  // second answer also reaps the child, so later calls get -1 and still report false.
  bool alive() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  // The most resident memory the server has had, in KiB.
  long peak_memory_kib() const {
    // VmHWM is a high-water mark kept by the kernel, so memory that was held for a moment and
    // freed again still shows.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      // The label is six characters long; stol skips the blanks after it and stops before the
      // unit, so "VmHWM:   5120 kB" gives 5120.
      if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    // Reached when the status file cannot be read or has no such line; callers check for a
    // positive value before they compare.
    return -1;
  }

  // A null `token` sends the server's own, an empty string sends no token header at all, and any
  // other text is sent as it is. The result is false when no answer came, so test it before
  // reading the status.
  httplib::Result post(const std::string& command, const std::string& body, const std::string* token = nullptr) {
    httplib::Client client("127.0.0.1", port_);
    // A server that hangs turns into a failed result after 30 seconds without data instead of
    // blocking the test.
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!token) token = &token_;
    if (!token->empty()) headers.emplace("X-Quillory-Token", *token);
    return client.Post(("/invoke/" + command).c_str(), headers, body, "application/json");
  }
  httplib::Result get(const std::string& path) {
    httplib::Client client("127.0.0.1", port_);
    return client.Get(path.c_str());
  }

  // Kept whole so that a failed port check can print what the server said.
  std::string ready_line_;
  int port_ = 0;
  std::string token_;

 private:
  // Stays -1 until a child has been started; alive and the destructor both test for that.
  pid_t pid_ = -1;
};

// Gives each test a fresh directory and a server of its own, so no settings or open project carry
// over from one test to the next. The random number keeps test processes that run at the same time
// apart.
class Serve : public ::testing::Test {
 protected:
  Serve() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("quillory-serve-test-" + std::to_string(rd()));
    fs::create_directories(dir_);
    server_ = std::make_unique<ServeProcess>(dir_);
  }
  ~Serve() override {
    // The server must be stopped before its directory goes, or it could write there during the
    // removal. Members are destroyed only after this body, which is too late, hence the explicit
    // reset.
    server_.reset();
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing, which in a destructor
    // would end the test program.
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::unique_ptr<ServeProcess> server_;
};

TEST_F(Serve, PrintsItsReadyLineAndAnswersGet) {
  ASSERT_GT(server_->port_, 0) << server_->ready_line_;
  EXPECT_EQ(server_->token_.size(), 32u);
  auto res = server_->get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(Serve, RefusesCallsWithoutTheToken) {
  // The wrong token has the right length, 32 characters, so it has to be refused for its content.
  // The empty one makes post leave the header out.
  const std::string none, wrong(32, '0');
  for (const std::string* token : {&none, &wrong}) {
    auto res = server_->post("get_app_settings", "{}", token);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
  }
  // Neither starting up nor a refused call creates the data directory, so the refusal comes before
  // the command touches the disk.
  EXPECT_FALSE(fs::exists(dir_ / "data"));
}

// An unknown command gives 404, a bad argument or an unreadable body 400, and success 200. Errors
// are JSON strings too, so the body is parsed before its text is searched.
TEST_F(Serve, StatusCodesFollowTheReplyKind) {
  auto res = server_->post("get_scenes", "{}");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_NE(Json::parse(res->body).get<std::string>().find("get_scenes"), std::string::npos);

  // The text "3" is not converted to a number, and the message names the offending argument in
  // backquotes.
  res = server_->post("get_scene", R"({"id":"3"})");
  EXPECT_EQ(res->status, 400);
  EXPECT_NE(Json::parse(res->body).get<std::string>().find("`id`"), std::string::npos);

  res = server_->post("get_app_settings", "{not json");
  EXPECT_EQ(res->status, 400);

  res = server_->post("get_app_settings", "{}");
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
}

// Bodies are compared as exact text, so key order and spacing count. An error arrives as a quoted
// JSON string, while a command with nothing to return answers null.
TEST_F(Serve, CreateOpenOverviewRoundTrip) {
  const std::string path = (dir_ / "show.db").string();
  auto res = server_->post("create_project", Json({{"path", path}, {"title", "Show"}}).dump());
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->body, R"({"title":"Show","schema_version":"1"})");
  EXPECT_EQ(server_->post("close_project", "{}")->body, "null");
  EXPECT_EQ(server_->post("get_project_overview", "{}")->body, "\"No project open\"");
  res = server_->post("open_project", Json({{"path", path}}).dump());
  EXPECT_EQ(res->status, 200);
  res = server_->post("get_project_overview", "{}");
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"story_days":[],"unassigned_scenes":[]})");
  res = server_->post("get_app_settings", "{}");
  EXPECT_EQ(Json::parse(res->body)["last_opened_path"], path);
}

// A small production built only through the commands over HTTP, as the interface builds one.
TEST_F(Serve, SmallProductionOverviewAndContinuity) {
  // Uses EXPECT because the ASSERT macros leave with a plain return, which does not compile in a
  // lambda that returns a value.
  auto call = [&](const std::string& command, const Json& args) {
    auto res = server_->post(command, args.dump());
    EXPECT_TRUE(res);
    EXPECT_EQ(res->status, 200) << command << " " << args.dump() << " -> " << res->body;
    return Json::parse(res->body);
  };
  call("create_project", {{"path", (dir_ / "small.db").string()}, {"title", "Small"}});
  const auto day1 = call("upsert_story_day", {{"input", {{"day_number", 1}, {"title", "Morning"}}}})["id"];
  const auto day2 = call("upsert_story_day", {{"input", {{"day_number", 2}}}})["id"];
  const auto place = call("resolve_scene_location", {{"name", "Harbour"}, {"detailName", "Pier"}});

  std::vector<Json> scenes;
  // The first scene is inserted after null, and each later one after the scene before it, which
  // keeps the scenes in the order of the plan.
  Json after = nullptr;
  // Scenes 1 and 3 share the first day, 2 has the second to itself, and 4 has no day and must turn
  // up among the unassigned scenes.
  const std::vector<std::pair<std::string, Json>> plan = {{"1", day1}, {"2", day2}, {"3", day1}, {"4", nullptr}};
  for (const auto& [number, day] : plan) {
    const auto scene = call("insert_scene_after", {{"afterId", after}});
    after = scene["id"];
    scenes.push_back(call("update_scene", {{"input",
                                            {{"id", scene["id"]},
                                             {"scene_number", number},
                                             {"story_day_id", day},
                                             {"location_id", place["location_id"]},
                                             {"location_detail_id", place["location_detail_id"]},
                                             {"int_ext", "EXT"},
                                             {"time_of_day", "DAY"}}}}));
  }
  const auto ann = call("upsert_character", {{"input", {{"character_name", "Ann"}, {"character_type", "principal"}, {"role_number", "1"}}}});
  const auto bob = call("upsert_character", {{"input", {{"character_name", "Bob"}, {"character_type", "principal"}, {"role_number", "2"}}}});
  const auto crowd = call("upsert_character", {{"input", {{"character_name", "Crowd"}, {"character_type", "extra"}, {"quantity", 20}}}});
  // Ann plays in all four scenes, so her continuity covers both days and the unassigned scene. Bob
  // and the crowd join her only in scene 1.
  for (const auto& scene : scenes) call("assign_character_to_scene", {{"sceneId", scene["id"]}, {"characterId", ann["id"]}});
  call("assign_character_to_scene", {{"sceneId", scenes[0]["id"]}, {"characterId", bob["id"]}});
  call("assign_character_to_scene", {{"sceneId", scenes[0]["id"]}, {"characterId", crowd["id"]}});
  // Index 2 is scene number 3, the second scene of day one, which is why the note is looked for at
  // first[1] below.
  call("update_actor_notes", {{"sceneId", scenes[2]["id"]}, {"characterId", ann["id"]}, {"actorNotes", "Soaked"}});
  const auto coat = call("upsert_costume", {{"input", {{"character_id", ann["id"]}, {"name", "Coat"}}}});
  call("set_scene_character_costume", {{"sceneId", scenes[0]["id"]}, {"costumeId", coat["id"]}});
  // The assignment is found by its scene and costume together, so the costume has to be set on the
  // scene first.
  call("update_costume_assignment", {{"sceneId", scenes[0]["id"]}, {"costumeId", coat["id"]}, {"notes", "Buttoned"}});

  const auto overview = call("get_project_overview", Json::object());
  ASSERT_EQ(overview["story_days"].size(), 2u);
  ASSERT_EQ(overview["story_days"][0]["scenes"].size(), 2u);
  EXPECT_EQ(overview["story_days"][0]["scenes"][0]["scene"]["scene_number"], "1");
  EXPECT_EQ(overview["story_days"][0]["scenes"][1]["scene"]["scene_number"], "3");
  std::vector<std::string> cast;
  // Names are collected in the order of the reply, so the comparison checks the order as well as
  // who is there.
  for (const auto& c : overview["story_days"][0]["scenes"][0]["characters"]) cast.push_back(c["character_name"]);
  EXPECT_EQ(cast, (std::vector<std::string>{"Ann", "Bob", "Crowd"}));
  EXPECT_EQ(overview["unassigned_scenes"][0]["scene"]["scene_number"], "4");

  const auto continuity = call("get_character_continuity", {{"characterId", ann["id"]}});
  ASSERT_EQ(continuity["story_days"].size(), 2u);
  const auto& first = continuity["story_days"][0]["scenes"];
  ASSERT_EQ(first.size(), 2u);
  // The lists hold who else is in the scene: the first co-principal is Bob, not Ann herself.
  EXPECT_EQ(first[0]["co_principals"][0]["character_name"], "Bob");
  EXPECT_EQ(first[0]["co_extras"][0]["character_name"], "Crowd");
  EXPECT_EQ(first[1]["actor_notes"], "Soaked");
  EXPECT_EQ(continuity["unassigned_scenes"].size(), 1u);

  const auto worn = call("list_character_scene_costumes", {{"characterId", ann["id"]}});
  ASSERT_EQ(worn.size(), 1u);
  EXPECT_EQ(worn[0]["notes"], "Buttoned");
  // Never sent by this test, so this is the default of a new assignment, left alone by the update
  // that only gave notes.
  EXPECT_EQ(worn[0]["show_in_costume_sheet"], true);
}

// Sends `head`, then `chunk` over and over up to `total` bytes or until the server stops taking
// them; returns the start of what the server answered (empty when nothing came).
std::string flood(int port, const std::string& head, const std::string& chunk, std::size_t total) {
  // A raw socket is used because these requests are never finished or break off midway, which an
  // HTTP client would not send.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "";
  }
  const auto send_all = [&](const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the server into an error return; otherwise SIGPIPE would kill the test program.
      const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (send_all(head)) {
    // Counts whole chunks, so the last one may pass `total`: 200 MiB in chunks of 1 MiB is exactly
    // 200 sends unless the server closes earlier.
    for (std::size_t sent = 0; sent < total && send_all(chunk); sent += chunk.size()) {
    }
  }
  std::string answer(256, '\0');
  pollfd p{fd, POLLIN, 0};
  // Waits at most five seconds, so a silent server cannot hang the test. A timeout and a reset
  // connection both end as an empty answer.
  const ssize_t n = ::poll(&p, 1, 5000) > 0 ? ::recv(fd, answer.data(), answer.size(), 0) : 0;
  answer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  ::close(fd);
  return answer;
}

// Requests far beyond any sane size are refused as soon as they pass the limit: the server never
// holds them, and goes on answering.
TEST_F(Serve, HostileRequestsAreRefusedWithoutHoldingTheirMemory) {
  ASSERT_GT(server_->port_, 0);
  // One ordinary call comes before the measurement, so that what any request costs is already part
  // of the baseline.
  ASSERT_EQ(server_->post("get_app_settings", "{}")->status, 200);
  const long before = server_->peak_memory_kib();
  ASSERT_GT(before, 0);

  const std::string megabyte(1 << 20, 'a');
  std::string header_lines;
  // A chunk is 10,000 lines and 148,890 bytes long, so the 12 MiB of the case below take 85
  // chunks, about 850,000 lines.
  for (int i = 0; i < 10000; ++i) header_lines += "X-Flood: " + std::to_string(i) + "\r\n";
  const std::string token = "X-Quillory-Token: " + server_->token_ + "\r\n";
  struct Case {
    const char* label;
    std::string head;
    // A reference, to avoid copying a megabyte per case; the strings above outlive the array.
    const std::string& chunk;
    std::size_t total;
    const char* status;  // the start of the answer, when the server can give one
  };
  // The third case has no token and must fail on that before its body counts. The fourth carries
  // the valid token, so that only the announced length can be the reason for refusal.
  const Case cases[] = {
      {"200 MB request line", "GET /", megabyte, 200u << 20, "HTTP/1.1 414"},
      {"a million header lines", "GET / HTTP/1.1\r\nHost: x\r\n", header_lines, 12u << 20, "HTTP/1.1 431"},
      {"a body without the token", "POST /invoke/save_pdf_to_path HTTP/1.1\r\nHost: x\r\nContent-Length: 200000000\r\n\r\n",
       megabyte, 200u << 20, "HTTP/1.1 403"},
      {"a body beyond the limit", "POST /invoke/save_pdf_to_path HTTP/1.1\r\nHost: x\r\n" + token +
       "Content-Length: 600000000\r\n\r\n", megabyte, 200u << 20, "HTTP/1.1 413"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string answer = flood(server_->port_, c.head, c.chunk, c.total);
    // The answer may be lost when the server closes while the flood is still arriving.
    if (!answer.empty()) {
      EXPECT_TRUE(answer.starts_with(c.status)) << answer;
    }
    auto res = server_->post("get_app_settings", "{}");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  // The limit is 32 MiB, while three of the floods offer 200 MiB each, so a server that stored
  // even one of them would go over it.
  EXPECT_LT(server_->peak_memory_kib() - before, 32 * 1024) << "KiB more at the peak";
}

// Values that no argument of any command accepts in the place of another kind, or that stress the
// reader: wrong kinds, numbers beyond 64 bits, deep nesting, long and odd texts.
std::vector<std::string> malformed_values() {
  // Brackets are balanced, so this is well-formed JSON nested 5000 arrays deep; the object below
  // does the same with 3000 levels.
  std::string deep(5000, '[');
  deep += std::string(5000, ']');
  std::string deep_object;
  for (int i = 0; i < 3000; ++i) deep_object += "{\"a\":";
  deep_object += "1" + std::string(3000, '}');
  return {"null", "true", "0", "-1", "3.5", "1e300", "18446744073709551616", "-9223372036854775809",
          "9223372036854775807", "\"\"", "\"x\"", "\"" + std::string(100000, 'A') + "\"", "\"\\u0000\"",
          "\"\\ud800\"", "[]", "[1,\"2\"]", "{}", deep, deep_object};
}

// A key is tried on every command, also on those that do not take it. A new argument name has to
// be added here to be swept.
const std::vector<std::string> kArgumentKeys = {
    "id",          "path",  "title",       "srcPath",    "dstPath",  "newTitle", "input",    "ids",
    "afterId",     "sceneId", "storyDayId", "characterId", "involvement", "actorNotes", "costumeId", "notes",
    "showInCostumeSheet", "name", "locationId", "detailName", "settings", "zoom", "data"};

// The sweep is split into parts by command, each against a server of its own, so that the parts
// run side by side; every command is in exactly one part.
constexpr std::size_t kSweepParts = 8;

// Sends each command of this part 443 bodies: six whole payloads, then 23 keys times 19 values. A
// failed ASSERT leaves only this function, not the test that called it.
void sweep(ServeProcess& server, std::size_t part) {
  const auto values = malformed_values();
  std::size_t index = 0;
  for (auto command : command_names()) {
    // The index advances for skipped commands too, so all parts number them alike: command 10
    // belongs to part 2, since 10 % 8 is 2.
    if (index++ % kSweepParts != part) continue;
    // Whole payloads that are not argument objects.
    std::vector<std::string> bodies = {"", "null", "[]", "\"x\"", "{\"id\":", "\xff\xfe"};
    for (const auto& key : kArgumentKeys) {
      for (const auto& value : values) bodies.push_back("{\"" + key + "\":" + value + "}");
    }
    for (const auto& body : bodies) {
      auto res = server.post(std::string(command), body);
      ASSERT_TRUE(res) << command << " with " << body.substr(0, 60) << ": no answer";
      // 200 is allowed because some of these values are acceptable to some commands; any other
      // status than 200 or 400 fails.
      ASSERT_TRUE(res->status == 200 || res->status == 400) << command << " " << res->status << " " << res->body;
      // With exceptions off, a bad body gives a discarded value, so the failure can name the
      // command and show the text.
      ASSERT_FALSE(Json::parse(res->body, nullptr, false).is_discarded()) << command << ": " << res->body.substr(0, 200);
    }
  }
  ASSERT_TRUE(server.alive());
  auto res = server.post("get_app_settings", "{}");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// Joins the server fixture with a part number, which GetParam returns inside the test.
class ServeSweep : public Serve, public ::testing::WithParamInterface<std::size_t> {};

// The sweep runs twice because without a project many calls may end at "No project open"; with one
// open, the same values can get further.
TEST_P(ServeSweep, MalformedArgumentsNeverBreakTheServer) {
  {
    SCOPED_TRACE("no project open");
    sweep(*server_, GetParam());
  }
  const std::string path = (dir_ / "sweep.db").string();
  ASSERT_EQ(server_->post("create_project", Json({{"path", path}, {"title", "Sweep"}}).dump())->status, 200);
  {
    SCOPED_TRACE("project open");
    sweep(*server_, GetParam());
  }
}

// The end of Range is exclusive: with eight parts the tests get 0 to 7.
INSTANTIATE_TEST_SUITE_P(Part, ServeSweep, ::testing::Range<std::size_t>(0, kSweepParts));

}  // namespace
}  // namespace quillory::testing
