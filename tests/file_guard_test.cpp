// What the commands may open, create or write over: the open project and the files beside it, the
// settings file, other programs' databases, what is not a regular file, URI and relative names.
#include "test_support.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include "db.h"

namespace quillory::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPdf = "JVBERi0xLjQK";  // "%PDF-1.4\n"

class FileGuard : public CoreTest {
 protected:
  // The open project takes a write and gives it back: it was not harmed.
  void expect_open_project_works(const std::string& label) {
    const auto day = ok("upsert_story_day", {{"input", {{"day_number", 7}}}});
    EXPECT_EQ(ok("list_story_days").back()["id"], day["id"]) << label;
  }
  std::string open_title_read_back(const std::string& path) {
    ok("close_project");
    return ok("open_project", {{"path", path}})["title"];
  }
  std::string starts(const Json& error) { return error.get<std::string>(); }
  // Every entry of the temp folder, so a test can say nothing else was made.
  std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(temp_.path())) names.insert(e.path().filename().string());
    return names;
  }
};

// Each command that writes a file, with a destination path, as a caller would send it.
struct Writer {
  const char* command;
  Json (*args)(const std::string& path, const std::string& open_project);
};
const Writer kWriters[] = {
    {"save_pdf_to_path", [](const std::string& p, const std::string&) { return Json{{"path", p}, {"data", kPdf}}; }},
    {"create_project", [](const std::string& p, const std::string&) { return Json{{"path", p}, {"title", "New"}}; }},
    {"duplicate_project_file",
     [](const std::string& p, const std::string& src) { return Json{{"srcPath", src}, {"dstPath", p}, {"newTitle", "Copy"}}; }},
};

TEST_F(FileGuard, TheFilesSqliteKeepsBesideTheOpenProjectAreNeverWritten) {
  const auto project = create_project("show.db", "Show");
  fs::create_directory(file("sub"));
  fs::create_directory_symlink(temp_.path(), file("same-folder"));
  for (const std::string suffix : {"-wal", "-shm", "-journal"}) {
    for (const std::string& spelling :
         {project + suffix, file("sub/../show.db") + suffix, file("same-folder/show.db") + suffix}) {
      for (const Writer& w : kWriters) {
        const auto e = starts(err(w.command, w.args(spelling, project)));
        EXPECT_NE(e.find(spelling + " is a file SQLite keeps beside the open project"), std::string::npos)
            << w.command << " " << spelling << ": " << e;
        EXPECT_FALSE(fs::exists(project + suffix)) << w.command << " " << spelling;
      }
      EXPECT_EQ(err("open_project", {{"path", spelling}}), spelling + " is a file SQLite keeps beside the open project");
    }
  }
  expect_open_project_works("after the refusals");
  EXPECT_EQ(open_title_read_back(project), "Show");
}

TEST_F(FileGuard, ACopyNeverReplacesTheOpenProject) {
  const auto source = create_project("source.db", "Source");
  const auto project = create_project("show.db", "Show");
  ok("upsert_story_day", {{"input", {{"day_number", 1}}}});
  fs::create_hard_link(project, file("hard.db"));
  for (const std::string& spelling : {project, file("./show.db"), file("hard.db")}) {
    EXPECT_EQ(err("duplicate_project_file", {{"srcPath", source}, {"dstPath", spelling}, {"newTitle", "Copy"}}),
              "Could not copy file: " + spelling + " is the open project; choose another file name");
  }
  expect_open_project_works("after the refused copy");
  EXPECT_EQ(open_title_read_back(project), "Show");
  EXPECT_EQ(ok("list_story_days").size(), 2u);
}

TEST_F(FileGuard, AFailedRenameCreatesNothingAndKeepsWhatWasOpen) {
  const auto project = create_project("show.db", "Show");
  const auto before = entries();
  const auto missing = file("gone.db");
  EXPECT_EQ(err("rename_project", {{"path", missing}, {"newTitle", "Renamed"}}),
            "Could not rename project file: No such file or directory (os error 2)");
  EXPECT_EQ(entries(), before) << "no Renamed.db, nothing else";
  expect_open_project_works("after the failed rename");

  const auto other = file("inventory.db");
  { ASSERT_TRUE(Connection::open_plain(other)->execute_script("CREATE TABLE costume (x);").ok()); }
  const auto other_bytes = read_file(other);
  EXPECT_EQ(err("rename_project", {{"path", other}, {"newTitle", "Renamed"}}),
            "Could not rename project file: " + other + " is not a Quillory project");
  EXPECT_EQ(read_file(other), other_bytes);
  EXPECT_FALSE(fs::exists(file("Renamed.db")));
  expect_open_project_works("after the refused rename");
}

// Another program's database is refused as it is: not a byte changes, not a table is added.
TEST_F(FileGuard, AnotherProgramsDatabaseIsNeverOpenedAsAProject) {
  const auto project = create_project("show.db", "Show");
  const auto inventory = file("inventory.db");
  {
    auto conn = Connection::open_plain(inventory);
    ASSERT_TRUE(conn->execute_script("CREATE TABLE costume (id INTEGER PRIMARY KEY, scene_id INTEGER, description TEXT);"
                                     "INSERT INTO costume (scene_id, description) VALUES (1, 'red coat'), (2, 'hat');"
                                     "CREATE TABLE notes (text TEXT);")
                    .ok());
  }
  const auto empty_file = file("empty.db");
  write_file(empty_file, "");
  const auto empty_database = file("empty-db.db");
  { ASSERT_TRUE(Connection::open_plain(empty_database)->execute_script("PRAGMA user_version = 3;").ok()); }
  for (const std::string& path : {inventory, empty_file, empty_database}) {
    const auto bytes = read_file(path);
    EXPECT_EQ(err("open_project", {{"path", path}}), path + " is not a Quillory project");
    EXPECT_TRUE(read_file(path) == bytes) << path;
  }
  // Nor is it replaced by a new project or a copy (a plain file of another kind may be).
  for (const Writer& w : {kWriters[1], kWriters[2]}) {
    const auto e = starts(err(w.command, w.args(inventory, project)));
    EXPECT_NE(e.find(inventory + " is a database that is not a Quillory project"), std::string::npos) << e;
  }
  {
    auto conn = Connection::open_plain(inventory);
    EXPECT_EQ(*conn->query_value<std::int64_t>("SELECT COUNT(*) FROM costume"), 2);
    EXPECT_EQ(*conn->query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master"), 2);
  }
  expect_open_project_works("after the refusals");

  // A project of the first shape (its meta table and nothing else yet) still opens and is brought
  // up to date.
  const auto oldest = file("oldest.db");
  {
    ASSERT_TRUE(Connection::open_plain(oldest)
                    ->execute_script("CREATE TABLE project_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                                     "INSERT INTO project_meta VALUES ('title', 'Oldest'), ('schema_version', '1');")
                    .ok());
  }
  EXPECT_EQ(ok("open_project", {{"path", oldest}})["title"], "Oldest");
  EXPECT_EQ(ok("list_scenes"), Json::array());
}

TEST_F(FileGuard, TheSettingsFileIsNoDestination) {
  const auto project = create_project("show.db", "Show");
  ok("set_ui_zoom", {{"zoom", 1.25}});
  const auto settings_before = read_file(settings_file());
  fs::create_directory(data_dir() / "sub");
  for (const std::string& spelling : {settings_file(), (data_dir() / "sub/../settings.json").string(),
                                      settings_file() + ".tmp"}) {
    for (const Writer& w : kWriters) {
      const auto e = starts(err(w.command, w.args(spelling, project)));
      EXPECT_NE(e.find(spelling + " is Quillory's settings file"), std::string::npos) << w.command << ": " << e;
    }
  }
  EXPECT_EQ(read_file(settings_file()), settings_before);
  EXPECT_EQ(ok("get_app_settings")["ui_zoom"], 1.25);
  EXPECT_EQ(ok("get_app_settings")["recent_projects"].size(), 1u);
}

// A FIFO would hold the command thread until someone reads it, a device would take the bytes, and
// a failed write once removed whatever stood at the path, a device or link included.
TEST_F(FileGuard, OnlyANewOrARegularFileIsWritten) {
  const auto project = create_project("show.db", "Show");
  ASSERT_EQ(::mkfifo(file("pipe.pdf").c_str(), 0644), 0);
  fs::create_symlink("/dev/full", file("full.pdf"));
  fs::create_symlink("/dev/null", file("null.db"));
  fs::create_symlink(file("nowhere/x.pdf"), file("dangling.pdf"));
  // Only links and nodes of its own: a command that failed this test must not take a device away.
  for (const std::string& path : {file("pipe.pdf"), file("full.pdf"), file("null.db"), file("dangling.pdf")}) {
    for (const Writer& w : kWriters) {
      const auto e = starts(err(w.command, w.args(path, project)));
      EXPECT_NE(e.find(path + " is not a regular file"), std::string::npos) << w.command << ": " << e;
    }
  }
  EXPECT_TRUE(fs::is_fifo(file("pipe.pdf")));
  EXPECT_EQ(fs::read_symlink(file("full.pdf")), "/dev/full");
  EXPECT_EQ(fs::read_symlink(file("null.db")), "/dev/null");
  // The server's own output, whatever it is connected to.
  EXPECT_EQ(err("save_pdf_to_path", {{"path", "/dev/stdout"}, {"data", kPdf}}),
            "Failed to write PDF: /dev/stdout is not a regular file; choose another file name");
  fs::create_directory(file("folder"));
  EXPECT_EQ(err("save_pdf_to_path", {{"path", file("folder")}, {"data", kPdf}}),
            "Failed to write PDF: " + file("folder") + " is a folder; choose another file name");
  EXPECT_EQ(err("save_pdf_to_path", {{"path", file("empty.pdf")}, {"data", ""}}), "Failed to write PDF: the PDF is empty");
  EXPECT_FALSE(fs::exists(file("empty.pdf")));

  // Through a link to a regular file, the file is replaced and the link stays.
  write_file(file("real.pdf"), "old");
  fs::create_symlink(file("real.pdf"), file("link.pdf"));
  ok("save_pdf_to_path", {{"path", file("link.pdf")}, {"data", kPdf}});
  EXPECT_TRUE(fs::is_symlink(file("link.pdf")));
  EXPECT_EQ(read_file(file("real.pdf")), "%PDF-1.4\n");
}

TEST_F(FileGuard, AFailedPdfWriteLeavesWhatStoodThereAndRemovesOnlyWhatItMade) {
  write_file(file("keep.pdf"), "the earlier export");
  const auto before = entries();
  // Writes past 1 KiB fail, as on a full disk.
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(4096, 'A');  // 3 KiB once decoded
  const auto e = err("save_pdf_to_path", {{"path", file("keep.pdf")}, {"data", big}});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(e, "Failed to write PDF: File too large (os error 27)");
  EXPECT_EQ(read_file(file("keep.pdf")), "the earlier export");
  EXPECT_EQ(entries(), before);
}

// SQLite reads a name that begins with "file:" as a URI whose query can point it at another file
// or into memory; a relative name lands wherever the process runs. Both are refused.
TEST_F(FileGuard, UriAndRelativeNamesAreRefused) {
  const auto existing = create_project("a.db", "A");
  ok("upsert_story_day", {{"input", {{"day_number", 1}}}});
  ok("close_project");
  const auto cwd_before = [] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::current_path())) names.insert(e.path().filename().string());
    return names;
  };
  const auto in_cwd = cwd_before();
  for (const std::string& path : {"file:" + existing, "file:" + existing + "?mode=memory",
                                  std::string("file:memdb?mode=memory&cache=shared"), std::string("list.pdf"),
                                  std::string("show.db"), std::string("sub/../x.db"), std::string("")}) {
    const std::string refusal = "'" + path + "' is not a full path (one that begins with /)";
    for (const Writer& w : kWriters) {
      const auto e = starts(err(w.command, w.args(path, existing)));
      EXPECT_NE(e.find(refusal), std::string::npos) << w.command << ": " << e;
    }
    EXPECT_EQ(err("open_project", {{"path", path}}), refusal);
  }
  EXPECT_EQ(err("duplicate_project_file", {{"srcPath", "a.db"}, {"dstPath", file("c.db")}, {"newTitle", "C"}}),
            "Could not copy file: 'a.db' is not a full path (one that begins with /)");
  EXPECT_EQ(cwd_before(), in_cwd) << "nothing was made where the process runs";
  EXPECT_EQ(ok("open_project", {{"path", existing}})["title"], "A");
  EXPECT_EQ(ok("list_story_days").size(), 1u);
}

}  // namespace
}  // namespace quillory::testing
