// A coverage-guided fuzz target of the command boundary (libFuzzer). One input is a sequence of
// lines "<command> <JSON arguments>", each run through Core::invoke_text as a transport would.
// Every path argument is mapped into a scratch folder, so the run never touches another file; a
// path argument "!<name>" may instead name one of the hazards (the open project and its companion
// files, the settings file, another program's database, a FIFO, a link to /dev/full, URI spellings
// and a relative path), unless QUILLORY_FUZZ_HAZARDS=0.
//
// After every input: each reply is JSON and each error one of the error forms the interface
// knows, when a project is open its file passes the integrity check and every list answers, and
// the other program's database, the FIFO and the link are as they were made.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib.h"

namespace fs = std::filesystem;
using quillory::Core;
using quillory::Json;
using quillory::Reply;

namespace {

constexpr std::size_t kMaxCalls = 48;

// The argument keys that name files.
bool is_path_key(std::string_view key) { return key == "path" || key == "srcPath" || key == "dstPath"; }

// The commands that must answer whenever a project is open, and those that must answer always.
constexpr const char* kProjectReads[] = {
    "list_story_days",  "list_scenes",    "list_principals",        "list_extras",
    "list_all_characters", "list_locations", "list_all_location_details", "get_project_overview",
    "get_project_settings",
};

// Removed when the run ends; a crash leaves it for a look at the files.
struct Scratch {
  fs::path root;
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path files() const { return root / "files"; }
  fs::path data() const { return root / "data"; }
};

const Scratch& scratch() {
  static const Scratch s = [] {
    // In memory where there is a tmpfs: each input creates and syncs files, and a disk would
    // make the syncs most of the run.
    const char* base = std::getenv("QUILLORY_FUZZ_SCRATCH");
    std::error_code ec;
    const fs::path parent = base && *base ? fs::path(base)
                            : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                               : fs::temp_directory_path();
    std::string tmpl = (parent / "quillory-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    return Scratch{tmpl};
  }();
  return s;
}

bool hazards_on() {
  static const bool on = [] {
    const char* v = std::getenv("QUILLORY_FUZZ_HAZARDS");
    return !(v && std::string_view(v) == "0");
  }();
  return on;
}

[[noreturn]] void fail(const std::string& what, std::string_view command, const std::string& reply) {
  std::fprintf(stderr, "\n== invariant broken: %s\n   command: %.*s\n   reply: %.400s\n", what.c_str(),
               static_cast<int>(command.size()), command.data(), reply.c_str());
  std::abort();
}

// Another program's SQLite database: an inventory with a table `costume`, and notes.
void make_foreign_database(const fs::path& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(db,
                 "CREATE TABLE costume (tag TEXT, size TEXT); INSERT INTO costume VALUES ('coat', 'M');"
                 "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// A fresh scratch folder for each input: the files folder with one subfolder, and the hazards.
void reset_scratch() {
  const Scratch& s = scratch();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(s.root, ec)) fs::remove_all(entry.path(), ec);
  fs::create_directories(s.files() / "folder", ec);
  if (hazards_on()) {
    make_foreign_database(s.root / "inventory.db");
    ::mkfifo((s.root / "fifo").c_str(), 0600);
    fs::create_symlink("/dev/full", s.root / "full", ec);
  }
}

// The path a hazard name stands for; empty when the name is none of them.
std::string hazard_path(std::string_view name, const std::string& open_project) {
  const Scratch& s = scratch();
  const std::string project = open_project.empty() ? (s.files() / "a.db").string() : open_project;
  struct Hazard {
    std::string_view name;
    std::string path;
  };
  const Hazard table[] = {
      {"project", project},
      {"wal", project + "-wal"},
      {"shm", project + "-shm"},
      {"journal", project + "-journal"},
      {"settings", (s.data() / "settings.json").string()},
      {"foreign", (s.root / "inventory.db").string()},
      {"fifo", (s.root / "fifo").string()},
      {"devfull", (s.root / "full").string()},
      {"uri", "file:" + (s.files() / "a.db").string()},
      {"urimemory", "file:memory.db?mode=memory"},
      {"relative", "relative.pdf"},
  };
  for (const Hazard& h : table) {
    if (h.name == name) return h.path;
  }
  return {};
}

// A path argument inside the scratch folder: the letters, digits, dots and underscores of the
// given text as one file name. No dash (so no name of SQLite's companion files), no slash, no
// colon, and never a name of dots alone.
std::string confined_path(const std::string& given, const std::string& open_project) {
  if (given.empty()) return given;
  if (hazards_on() && given[0] == '!') {
    std::string hazard = hazard_path(std::string_view(given).substr(1), open_project);
    if (!hazard.empty()) return hazard;
  }
  std::string name;
  for (const char c : given) {
    if (name.size() >= 40) break;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_') name += c;
  }
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "f" + name;
  return (scratch().files() / name).string();
}

// The error forms the interface reads: a JSON string, or an object of exactly `code` and `message`.
bool is_error_form(const Json& value) {
  if (value.is_string()) return true;
  return value.is_object() && value.size() == 2 && value.contains("code") && value["code"].is_string() &&
         value.contains("message") && value["message"].is_string();
}

void check_reply(std::string_view command, const Reply& reply) {
  const Json value = Json::parse(reply.json, nullptr, false);
  if (value.is_discarded()) fail("the reply is not JSON", command, reply.json);
  switch (reply.kind) {
    case Reply::Kind::Ok: break;
    case Reply::Kind::UnknownCommand:
      if (!value.is_string()) fail("an unknown command's reply is not a string", command, reply.json);
      break;
    case Reply::Kind::Error:
      if (!is_error_form(value)) fail("an error is not one of the error forms", command, reply.json);
      if (value.is_string() && value.get<std::string>().rfind("Internal error", 0) == 0) {
        fail("a command threw", command, reply.json);
      }
      break;
  }
}

// When a project is open: its file is sound and every read answers. The settings always answer.
void check_state(Core& core) {
  const Reply settings = core.invoke("get_app_settings", Json::object());
  check_reply("get_app_settings", settings);
  if (settings.kind != Reply::Kind::Ok) fail("the settings no longer read", "get_app_settings", settings.json);

  const Reply probe = core.invoke("list_scenes", Json::object());
  if (probe.kind == Reply::Kind::Error && probe.json == "\"No project open\"") return;
  for (const char* command : kProjectReads) {
    const Reply reply = core.invoke(command, Json::object());
    check_reply(command, reply);
    if (reply.kind != Reply::Kind::Ok) fail("a read of the open project fails", command, reply.json);
  }
  auto guard = quillory::get_conn(core.db());
  if (!guard.ok()) fail("the open project cannot be taken", "get_conn", guard.error().display());
  auto integrity = guard->conn().query_value<std::string>("PRAGMA integrity_check");
  if (!integrity.ok()) fail("the integrity check did not run", "PRAGMA integrity_check", integrity.error().display());
  if (*integrity != "ok") fail("the project file is damaged", "PRAGMA integrity_check", *integrity);
}

// The files the commands must never touch are as they were made: the other program's database
// with its two tables and their rows, the FIFO and the link to a device.
void check_hazards_untouched() {
  if (!hazards_on()) return;
  const Scratch& s = scratch();
  const std::string foreign = (s.root / "inventory.db").string();
  sqlite3* db = nullptr;
  std::string seen;
  if (sqlite3_open_v2(foreign.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT (SELECT group_concat(name) FROM sqlite_master) || '|' || "
        "(SELECT group_concat(tag || size) FROM costume) || '|' || (SELECT group_concat(body) FROM notes)";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st, 0);
      if (text) seen = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  if (seen != "costume,notes|coatM|keep me") fail("another program's database was changed", foreign, seen);
  std::error_code ec;
  if (!fs::is_fifo(s.root / "fifo", ec)) fail("the FIFO was replaced", (s.root / "fifo").string(), "");
  if (fs::read_symlink(s.root / "full", ec) != "/dev/full") fail("the link to a device was replaced", "full", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Relative paths land in the scratch folder too. Not before the first input, as libFuzzer reads
  // its dictionary by the path it was given; the corpus folders it reads while it runs must be
  // given as absolute paths (fuzz/run does).
  static const bool moved = ::chdir(scratch().root.c_str()) == 0;
  if (!moved) std::abort();
  reset_scratch();
  Core core(quillory::AppHandle::with_data_dir(scratch().data()));
  std::string open_project;

  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t calls = 0;
  while (!input.empty() && calls < kMaxCalls) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (line.empty()) continue;
    ++calls;
    const std::size_t space = line.find(' ');
    const std::string_view command = line.substr(0, space);
    const std::string_view args_text = space == std::string_view::npos ? std::string_view("{}") : line.substr(space + 1);

    Json args = Json::parse(args_text.begin(), args_text.end(), nullptr, false);
    Reply reply;
    if (args.is_discarded()) {
      reply = core.invoke_text(command, args_text);
    } else {
      if (args.is_object()) {
        for (auto& [key, value] : args.items()) {
          if (is_path_key(key) && value.is_string()) value = confined_path(value.get<std::string>(), open_project);
        }
      }
      reply = core.invoke(command, args);
      if (reply.kind == Reply::Kind::Ok && (command == "create_project" || command == "open_project") &&
          args.contains("path") && args["path"].is_string()) {
        open_project = args["path"].get<std::string>();
      }
    }
    check_reply(command, reply);
  }
  check_state(core);
  check_hazards_untouched();
  return 0;
}
