// settings.json: defaults, the written and read forms, the recent list and the settings commands.
#include "test_support.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings.h"

namespace quillory::testing {
namespace {

// Exercises the settings store in two ways: by sending commands through call, ok and err, and by
// calling settings::to_file_text, track_project and save directly. Most tests then compare a
// command's reply with what is in the settings file, so a reply that differs from the stored state
// is caught. Several tests first plant a file, folder, link or FIFO under the settings name, then
// check the exact error and that the planted thing survives. A helper thread feeds the FIFO so
// that a wrong read ends in a failed check instead of a blocked test.
class Settings : public CoreTest {
 protected:
  // Parses the file afresh on each call, so a result held in a variable goes stale after the next
  // command.
  Json on_disk() { return Json::parse(read_file(settings_file())); }
  // Creates the data directory first, because nothing else does so before the first save. The text
  // goes in as given, so it may be malformed.
  void write_settings(const std::string& text) {
    std::filesystem::create_directories(data_dir());
    write_file(settings_file(), text);
  }
};

TEST_F(Settings, FirstStartHasDefaultsAndCreatesNothing) {
  EXPECT_EQ(call("get_app_settings").json,
            R"({"last_opened_path":null,"recent_projects":[],"pdf_export_path":null,"ui_zoom":null})");
  // Must come before set_ui_zoom: a plain read may not create even the directory, while the first
  // save creates both directory and file.
  EXPECT_FALSE(std::filesystem::exists(data_dir()));
  ok("set_ui_zoom", {{"zoom", 1.5}});
  EXPECT_TRUE(std::filesystem::exists(settings_file()));
}

TEST_F(Settings, ZoomIsClampedAndStored) {
  struct Case {
    Json zoom;
    const char* stored;
  };
  // Numbers outside 0.5 to 2.0 move to the nearer bound, so 3 becomes 2.0 and -7 becomes 0.5. The
  // integer 1 is stored as 1.0, and null stays null instead of being clamped.
  for (const auto& c : std::vector<Case>{{3, "2.0"},
                                         {0.1, "0.5"},
                                         {1.25, "1.25"},
                                         {1, "1.0"},
                                         {1.1, "1.1"},
                                         {-7, "0.5"},
                                         {nullptr, "null"}}) {
    Reply r = call("set_ui_zoom", {{"zoom", c.zoom}});
    ASSERT_EQ(r.kind, Reply::Kind::Ok) << c.zoom;
    // The closing brace in the searched text pins the end of the number: without it, 1.1 would
    // also match 1.10000001. This works because ui_zoom is the last key.
    EXPECT_NE(r.json.find(std::string("\"ui_zoom\":") + c.stored + "}"), std::string::npos) << r.json;
    // The file is pretty-printed, unlike the reply, hence the space after the colon and the
    // newline before the brace.
    EXPECT_NE(read_file(settings_file()).find(std::string("\"ui_zoom\": ") + c.stored + "\n}"), std::string::npos);
  }
}

TEST_F(Settings, WrittenFormIsPrettyPrintedInKeyOrder) {
  AppSettings s;
  s.last_opened_path = "/p/a.db";
  s.recent_projects.push_back({"/p/a.db", "A \"quoted\"", "1700000000"});
  s.ui_zoom = 1.1;
  EXPECT_EQ(settings::to_file_text(s),
            "{\n"
            "  \"last_opened_path\": \"/p/a.db\",\n"
            "  \"recent_projects\": [\n"
            "    {\n"
            "      \"path\": \"/p/a.db\",\n"
            "      \"title\": \"A \\\"quoted\\\"\",\n"
            "      \"last_opened_at\": \"1700000000\"\n"
            "    }\n"
            "  ],\n"
            "  \"pdf_export_path\": null,\n"
            "  \"ui_zoom\": 1.1\n"
            "}");
  // With no projects the list stays on one line as [], and no newline follows the last brace.
  EXPECT_EQ(settings::to_file_text(AppSettings{}),
            "{\n  \"last_opened_path\": null,\n  \"recent_projects\": [],\n  \"pdf_export_path\": null,\n"
            "  \"ui_zoom\": null\n}");
}

TEST_F(Settings, RecentListKeepsOneEntryPerPathNewestFirstAtMostTen) {
  std::vector<std::string> paths;
  // Creating a project also records it as recent. Eleven are made, p0 to p10, one more than the
  // list holds, so p0 falls out and index 9 holds p1.
  for (int i = 0; i < 11; ++i) paths.push_back(create_project("p" + std::to_string(i) + ".db", "T" + std::to_string(i)));
  auto s = on_disk();
  ASSERT_EQ(s["recent_projects"].size(), 10u);
  EXPECT_EQ(s["recent_projects"][0]["path"], paths[10]);
  EXPECT_EQ(s["recent_projects"][9]["path"], paths[1]) << "the oldest entry was dropped";

  ok("rename_project", {{"path", paths[5]}, {"newTitle", "p5"}});  // same file name: only the title changes
  // p5 sits in the middle of the list at this point. Opening it must move its entry to the front,
  // not add a second one, so the size stays at ten.
  ok("open_project", {{"path", paths[5]}});
  s = on_disk();
  EXPECT_EQ(s["recent_projects"].size(), 10u);
  // The time can't be predicted, so it is copied from the entry itself; the comparison still fixes
  // the path, the title and the absence of further keys.
  EXPECT_EQ(s["recent_projects"][0], Json({{"path", paths[5]}, {"title", "p5"}, {"last_opened_at", s["recent_projects"][0]["last_opened_at"]}}));
  EXPECT_EQ(s["last_opened_path"], paths[5]);
  const auto stamp = s["recent_projects"][0]["last_opened_at"].get<std::string>();
  // The time is a string of decimal digits with no leading zero.
  EXPECT_TRUE(!stamp.empty() && stamp.find_first_not_of("0123456789") == std::string::npos && stamp[0] != '0');
}

TEST_F(Settings, PathsAreComparedByteForByte) {
  const auto path = create_project("Show.db");
  std::filesystem::create_directories(file("dir"));
  // Calls track_project directly, so the two spellings needn't be paths of real projects. A
  // trailing slash or a different letter case makes a separate entry, which gives three in all.
  ASSERT_TRUE(settings::track_project(core_.app(), path + "/", "x").ok());
  ASSERT_TRUE(settings::track_project(core_.app(), file("show.db"), "y").ok());
  EXPECT_EQ(on_disk()["recent_projects"].size(), 3u);
}

TEST_F(Settings, RemoveRecentProjectAndClearLastOpened) {
  const auto a = create_project("a.db");
  const auto b = create_project("b.db");
  ok("set_pdf_export_path", {{"path", "/exports"}});

  // A path that isn't in the list is no error: the command succeeds and both entries stay.
  auto s = ok("remove_recent_project", {{"path", file("other.db")}});
  EXPECT_EQ(s["recent_projects"].size(), 2u);
  EXPECT_EQ(on_disk(), s) << "the file is rewritten with the same record";

  // b was created last and so is the last opened project. Removing it also resets
  // last_opened_path, and a does not take its place.
  s = ok("remove_recent_project", {{"path", b}});
  EXPECT_EQ(s["recent_projects"].size(), 1u);
  EXPECT_EQ(s["last_opened_path"], nullptr);

  // Sets last_opened_path again, so that the next command has something to clear. Clearing must
  // leave the recent list and the export folder alone.
  ok("open_project", {{"path", a}});
  s = ok("clear_last_opened");
  EXPECT_EQ(s["last_opened_path"], nullptr);
  EXPECT_EQ(s["recent_projects"].size(), 1u);
  EXPECT_EQ(s["pdf_export_path"], "/exports");
  EXPECT_EQ(on_disk(), s);
}

TEST_F(Settings, ExportFolderIsRememberedAsGiven) {
  create_project();
  // The folder isn't checked for existence; null below clears the value without touching the
  // recent list.
  auto s = ok("set_pdf_export_path", {{"path", "/no/such/folder"}});
  EXPECT_EQ(s["pdf_export_path"], "/no/such/folder");
  EXPECT_EQ(s["recent_projects"].size(), 1u);
  s = ok("set_pdf_export_path", {{"path", nullptr}});
  EXPECT_EQ(s["pdf_export_path"], nullptr);
  EXPECT_EQ(s["recent_projects"].size(), 1u);
}

TEST_F(Settings, ReadFormToleratesMissingAndExtraKeys) {
  write_settings(R"({"ui_zoom": 2, "theme": "dark", "last_opened_path": null})");
  auto s = ok("get_app_settings");
  EXPECT_EQ(s["ui_zoom"], 2.0);
  EXPECT_EQ(s["recent_projects"], Json::array());
  // last_opened_path is already null, so this serves only to force a rewrite: the unknown key
  // theme is dropped, the missing keys appear with their defaults, and 2 becomes 2.0.
  ok("clear_last_opened");
  EXPECT_EQ(read_file(settings_file()),
            "{\n  \"last_opened_path\": null,\n  \"recent_projects\": [],\n  \"pdf_export_path\": null,\n"
            "  \"ui_zoom\": 2.0\n}");
}

TEST_F(Settings, UnreadableFilesAreReportedAndNeverReplaced) {
  struct Case {
    std::string content;
    std::string error_start;
    std::string error_part;
  };
  // The byte 0xff can't occur in UTF-8 and is reported as a read failure, before any parsing. In
  // the cut-off array "[1, 2" the error points to column 6, its last character.
  const std::vector<Case> cases = {
      {"", "Failed to parse settings: ", "end of input"},
      {"{\"recent_projects\": [{\"path\": \"/a.db\", \"title\": \"A\"}]}", "Failed to parse settings: ",
       "missing field `last_opened_at`"},
      {"{\"ui_zoom\": 1, \"ui_zoom\": 2}", "Failed to parse settings: ", "duplicate field `ui_zoom`"},
      {"{\"recent_projects\": [{\"path\": \"/a.db\", \"title\": \"A\", \"path\": \"/b.db\", \"last_opened_at\": \"1\"}]}",
       "Failed to parse settings: ", "duplicate field `path`"},
      {"{\"recent_projects\": null}", "Failed to parse settings: ", "invalid type: null, expected a sequence"},
      {"{\"ui_zoom\": \"big\"}", "Failed to parse settings: ", "expected f64"},
      {"[1, 2", "Failed to parse settings: ", "line 1, column 6"},
      {"{\"last_opened_path\": \"\xff\"}", "Failed to read settings: ", "UTF-8"},
  };
  for (const auto& c : cases) {
    write_settings(c.content);
    // The two changing commands load the current record before they save, so they must fail with
    // the same error and not overwrite the file with defaults.
    for (const char* command : {"get_app_settings", "clear_last_opened", "set_ui_zoom"}) {
      const auto e = err(command, Json::object()).get<std::string>();
      // rfind with position 0 can match only at the start of the string, which makes it a prefix
      // test.
      EXPECT_EQ(e.rfind(c.error_start, 0), 0u) << e;
      EXPECT_NE(e.find(c.error_part), std::string::npos) << e;
    }
    // Opening a project still works; the recent list just isn't updated.
    create_project();
    EXPECT_EQ(read_file(settings_file()), c.content);
  }
}

TEST_F(Settings, SaveLeavesNoTemporaryFileBehind) {
  ok("set_ui_zoom", {{"zoom", 1.5}});
  ok("set_ui_zoom", {{"zoom", 1.25}});
  // The second save replaces an existing file; one directory entry means that only the settings
  // file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_dir()), std::filesystem::directory_iterator()), 1);
}

TEST_F(Settings, AFolderAtTheFileNameIsAReadFailure) {
  std::filesystem::create_directories(settings_file());
  // Every command is given both arguments, so one loop can serve them all.
  for (const char* command : {"get_app_settings", "clear_last_opened", "set_ui_zoom", "remove_recent_project"}) {
    EXPECT_EQ(err(command, {{"zoom", 1.5}, {"path", "/a.db"}}), "Failed to read settings: Is a directory (os error 21)")
        << command;
  }
  create_project();
  EXPECT_TRUE(std::filesystem::is_directory(settings_file()));
}

// Answers every reader of a FIFO with "{}" until it is destroyed, so that code which takes the FIFO
// for a file reads settings and shows it, instead of hanging the test.
class FifoWriter {
 public:
  explicit FifoWriter(std::string path) : path_(std::move(path)), thread_([this] { serve(); }) {}
  // stop_ has to be set before the FIFO is opened, so that the released writer sees it and leaves
  // its loop. O_NONBLOCK lets this open return even when no writer is there, and the descriptor is
  // closed only after the join, since the thread may reach its own open late.
  ~FifoWriter() {
    stop_ = true;
    // A reader held open lets the writer's pending open return, whenever it comes.
    const int release = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_.join();
    ::close(release);
  }

 private:
  void serve() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);  // a reader that left gives EPIPE, not a signal
    while (!stop_) {
      // Blocks until some reader opens the FIFO.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      // Checked again because the open may have been released by the destructor, which wants no
      // data.
      if (!stop_) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "{}", 2);
      }
      ::close(fd);
    }
  }

  std::string path_;
  // Atomic because the destructor sets it while the serving thread reads it.
  std::atomic<bool> stop_{false};
  // Declared last, since members are initialised in this order and the thread uses path_ and stop_
  // as soon as it starts.
  std::thread thread_;
};

// Only a regular file of a sane size is read: a FIFO would hold the command thread until someone
// writes to it and a device never ends. Each is reported like any unreadable file and left alone.
TEST_F(Settings, OnlyARegularFileOfASaneSizeIsRead) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string error;
  };
  // The large file is 16,777,216 spaces between two braces, two bytes over 16 MiB. It is otherwise
  // a valid empty object, so only its size can cause the error.
  const std::vector<Case> cases = {
      {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", settings_file()); },
       "Failed to read settings: not a regular file"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(settings_file().c_str(), 0600), 0); },
       "Failed to read settings: not a regular file"},
      {"a file of more than 16 MiB",
       [&] { write_file(settings_file(), "{" + std::string(std::size_t{16} << 20, ' ') + "}"); },
       "Failed to read settings: File too large (os error 27)"},
  };
  std::filesystem::create_directories(data_dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a link itself and not its target, and does nothing on the first pass, when no file
    // exists.
    std::filesystem::remove(settings_file());
    c.arrange();
    // Lives until the end of this pass, so its destructor can still open the FIFO before the next
    // pass removes it.
    std::optional<FifoWriter> writer;
    if (std::filesystem::is_fifo(settings_file())) writer.emplace(settings_file());
    EXPECT_EQ(err("get_app_settings"), c.error);
    EXPECT_EQ(err("set_ui_zoom", {{"zoom", 1.5}}), c.error);
    // symlink_status doesn't follow links, so a link replaced by a regular file would show.
    const auto kind = std::filesystem::symlink_status(settings_file()).type();
    create_project(std::string(c.what) + ".db");
    EXPECT_EQ(std::filesystem::symlink_status(settings_file()).type(), kind) << "left as it was";
  }
}

TEST_F(Settings, ZoomOutsideTheRangeInTheFileIsClamped) {
  struct Case {
    const char* zoom;
    double read;
  };
  // The zoom is text pasted into the JSON, so whole numbers reach the parser as integers. 1.3 lies
  // within the range and must come through unchanged.
  for (const Case& c : std::vector<Case>{{"7", 2.0}, {"0.01", 0.5}, {"-3", 0.5}, {"1.3", 1.3}, {"0", 0.5}}) {
    write_settings(std::string(R"({"ui_zoom": )") + c.zoom + "}");
    EXPECT_EQ(ok("get_app_settings")["ui_zoom"], c.read) << c.zoom;
    EXPECT_EQ(ok("clear_last_opened")["ui_zoom"], c.read) << c.zoom << ": what is written back";
  }
}

TEST_F(Settings, SaveFailuresAreReportedAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::function<std::filesystem::path()> arrange;  // returns the data directory to save into
    std::string error;
  };
  std::vector<Case> cases = {
      {"a folder at the file's name",
       [&] {
         std::filesystem::create_directories(data_dir() / "settings.json");
         return data_dir();
       },
       "Failed to write settings: Is a directory (os error 21)"},
      {"a data directory whose parent is a file",
       [&] {
         // A regular file stands where a directory is needed, so creating the data directory below
         // it fails.
         write_file(file("plain"), "x");
         return temp_.path() / "plain" / "data";
       },
       "Failed to create settings dir: Not a directory (os error 20)"},
  };
  // Permissions stop everyone but root.
  if (::geteuid() != 0) {
    cases.push_back({"a read-only data directory",
                     [&] {
                       std::filesystem::create_directories(temp_.path() / "locked");
                       ::chmod((temp_.path() / "locked").c_str(), 0500);
                       // Mode 0500 forbids creating files but still allows listing, which the
                       // entry counts below depend on.
                       return temp_.path() / "locked";
                     },
                     "Failed to write settings: Permission denied (os error 13)"});
  }
  for (const Case& c : cases) {
    const std::filesystem::path dir = c.arrange();
    // Counts what arrange itself put there, such as the folder named settings.json, so that only
    // new entries fail the later comparison.
    const auto before = std::filesystem::exists(dir) ? std::distance(std::filesystem::directory_iterator(dir),
                                                                      std::filesystem::directory_iterator())
                                                     : 0;
    // Saves directly, because a command would load the settings first and, with a folder at that
    // name, stop at the read error.
    const Status saved = settings::save(AppHandle::with_data_dir(dir), AppSettings{});
    ASSERT_FALSE(saved.ok()) << c.what;
    EXPECT_EQ(saved.error().display(), c.error) << c.what;
    if (std::filesystem::exists(dir)) {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), before)
          << c.what << ": no temporary file is left";
    }
  }
  ::chmod((temp_.path() / "locked").c_str(), 0700);
}

TEST_F(Settings, DataDirectoryThatIsAFileIsReported) {
  std::filesystem::create_directories(temp_.path());
  write_file(data_dir().string(), "not a folder");
  // Here the load step passes, as if there were no settings yet, and the error comes from the save
  // that follows.
  const auto e = err("set_ui_zoom", {{"zoom", 1.5}}).get<std::string>();
  EXPECT_EQ(e.rfind("Failed to create settings dir: ", 0), 0u) << e;
}

}  // namespace
}  // namespace quillory::testing
