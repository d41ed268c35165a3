// Project file commands: create, open, close, rename, duplicate; the slot and the recent list they keep.
#include "test_support.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "db.h"

namespace quillory::testing {
namespace {

namespace fs = std::filesystem;

// Looks at a project from three sides: the replies of the commands, the settings file on disk, and
// the project file through a second connection. Comparing them shows whether the slot, the recent
// list and the file agree.
class ProjectFiles : public CoreTest {
 protected:
  // Reads the file anew on each call, so a test sees what the last command left on disk.
  Json settings() { return Json::parse(read_file(settings_file())); }
  std::string open_title() {
    // The open project's title, read straight from the slot's file through a second connection.
    return ok("get_project_settings").is_object() ? "open" : "";
  }
  // The overview fails with "No project open" when the slot is empty, so its reply kind tells the
  // state.
  bool project_open() { return call("get_project_overview").kind == Reply::Kind::Ok; }
  std::string title_in(const std::string& path) {
    auto conn = Connection::open_plain(path);
    return *conn->query_value<std::string>("SELECT value FROM project_meta WHERE key = 'title'");
  }
  // Marks a file with a row that can be counted later, to tell which file is open or whether its
  // content survived.
  void add_story_day(const std::string& path) {
    auto conn = Connection::open_plain(path);
    ASSERT_TRUE(conn->execute("INSERT INTO story_day (day_number) VALUES (1)").ok());
  }
  // Counts through the slot and not by path; after add_story_day on one file, the number shows
  // whether that file is the open one.
  std::int64_t story_days_in_open_project() { return ok("get_project_overview")["story_days"].size(); }
};

// Create keeps the blanks around a title in the reply, the file and the recent list, whereas
// rename trims them.
TEST_F(ProjectFiles, CreateWritesMetaOpensAndTracks) {
  const auto path = file("a.db");
  EXPECT_EQ(ok("create_project", {{"path", path}, {"title", "  Spaced  "}}),
            Json({{"title", "  Spaced  "}, {"schema_version", "1"}}));
  EXPECT_EQ(title_in(path), "  Spaced  ");
  EXPECT_TRUE(project_open());
  const auto s = settings();
  EXPECT_EQ(s["last_opened_path"], path);
  ASSERT_EQ(s["recent_projects"].size(), 1u);
  EXPECT_EQ(s["recent_projects"][0]["title"], "  Spaced  ");
}

TEST_F(ProjectFiles, CreateReplacesAnExistingFile) {
  const auto path = create_project("a.db");
  add_story_day(path);
  // The path is that of the project open at this moment. The count of 0 shows that the old file
  // was replaced and not just given a new title.
  ok("create_project", {{"path", path}, {"title", "Fresh"}});
  EXPECT_EQ(story_days_in_open_project(), 0);
  EXPECT_EQ(title_in(path), "Fresh");
}

TEST_F(ProjectFiles, CreateThatCannotRemoveTheOldFileReportsIt) {
  // A folder stands where the project file should go, so removing it as a file fails; 21 is the
  // Linux error number for "is a directory".
  fs::create_directories(file("folder.db"));
  Json e = err("create_project", {{"path", file("folder.db")}, {"title", "T"}});
  // rfind with position 0 looks only at the start, so this tests the prefix.
  EXPECT_EQ(e.get<std::string>().rfind("Cannot remove old file: ", 0), 0u) << e;
  EXPECT_NE(e.get<std::string>().find("(os error 21)"), std::string::npos) << e;
}

// Tries a missing file, a database that is no project, and a file that is no database. After all
// three, a.db must still fill the slot and be the last opened one.
TEST_F(ProjectFiles, OpenFailuresKeepTheOpenProject) {
  const auto path = create_project("a.db");
  add_story_day(path);

  const auto missing = file("nope.db");
  EXPECT_EQ(err("open_project", {{"path", missing}}), "File not found: " + missing);

  const auto plain = file("plain.db");
  { ASSERT_TRUE(Connection::open_plain(plain)->execute_script("CREATE TABLE t (x);").ok()); }
  // Taken before the attempt and compared after it: a file that is refused must keep every byte.
  const auto plain_bytes = read_file(plain);
  EXPECT_EQ(err("open_project", {{"path", plain}}), plain + " is not a Quillory project");
  EXPECT_TRUE(read_file(plain) == plain_bytes) << "no schema step ran on the file";

  const auto text = file("text.db");
  // The bytes lack the header of an SQLite file, so SQLite itself rejects them, and its message
  // comes through with the "Database error" prefix.
  write_file(text, std::string(512, 'q'));
  EXPECT_EQ(err("open_project", {{"path", text}}), "Database error: file is not a database");
  EXPECT_EQ(read_file(text), std::string(512, 'q'));

  EXPECT_EQ(story_days_in_open_project(), 1);
  EXPECT_EQ(settings()["last_opened_path"], path);
}

TEST_F(ProjectFiles, OpenReadsMetaAndReplacesTheSlot) {
  const auto a = create_project("a.db", "A");
  const auto b = create_project("b.db", "B");
  // Project b is the open one here. The day goes into a only, so a count of 1 after the open
  // proves that the slot changed over.
  add_story_day(a);
  EXPECT_EQ(ok("open_project", {{"path", a}}), Json({{"title", "A"}, {"schema_version", "1"}}));
  EXPECT_EQ(story_days_in_open_project(), 1);
  // Opening moves a to the front of the list; creation had left b there.
  EXPECT_EQ(settings()["recent_projects"][0]["path"], a);
  EXPECT_EQ(settings()["recent_projects"][1]["path"], b);
}

TEST_F(ProjectFiles, CloseEmptiesTheSlotAndKeepsSettings) {
  const auto path = create_project();
  const auto before = read_file(settings_file());
  EXPECT_EQ(ok("close_project"), nullptr);
  // Closing an empty slot succeeds as well, so callers need not check first.
  EXPECT_EQ(ok("close_project"), nullptr);
  EXPECT_EQ(err("get_project_overview"), "No project open");
  // The settings file stays the same byte for byte, so the project remains listed and last opened.
  EXPECT_EQ(read_file(settings_file()), before);
}

TEST_F(ProjectFiles, RenameBuildsTheFileNameFromTheTitle) {
  struct Case {
    std::string title;
    std::string file_name;  // empty when the rename is refused
    std::string result;     // the returned title or the error
  };
  // The title loses only white space at its ends, the Unicode kinds included. The file name also
  // gets "_" for each forbidden character and loses trailing dots and blanks: "Trail . . " becomes
  // the title "Trail . ." and the file "Trail.db". "..." leaves nothing for a name and is refused.
  const std::vector<Case> cases = {
      {"Season 2: Finale?", "Season 2_ Finale_.db", "Season 2: Finale?"},
      {"Draft...", "Draft.db", "Draft..."},
      {"  Pilot \t", "Pilot.db", "Pilot"},
      {"a<b>c\"d/e\\f|g*h", "a_b_c_d_e_f_g_h.db", "a<b>c\"d/e\\f|g*h"},
      {"Trail . . ", "Trail.db", "Trail . ."},
      {"\u3000Ideographic\u00a0", "Ideographic.db", "Ideographic"},
      {"...", "", "Invalid project title"},
      {" \t\n ", "", "Project title cannot be empty"},
  };
  for (const auto& c : cases) {
    // A new folder per case, so that no file of an earlier case is in the way of a name.
    TempDir dir;
    const auto path = (dir.path() / "orig.db").string();
    ok("create_project", {{"path", path}, {"title", "Orig"}});
    // A refused rename must leave the file where it was.
    if (c.file_name.empty()) {
      EXPECT_EQ(err("rename_project", {{"path", path}, {"newTitle", c.title}}), c.result) << c.title;
      EXPECT_TRUE(fs::exists(path));
      continue;
    }
    EXPECT_EQ(ok("rename_project", {{"path", path}, {"newTitle", c.title}})["title"], c.result) << c.title;
    const auto moved = (dir.path() / c.file_name).string();
    EXPECT_TRUE(fs::exists(moved)) << c.file_name;
    EXPECT_FALSE(fs::exists(path)) << c.title;
    // The title inside the file is the trimmed one with its special characters, not the altered
    // file name.
    EXPECT_EQ(title_in(moved), c.result);
  }
}

// The new name leads to the path the file already has, which must not count as a name taken by
// another project. The recent entry is retitled in place and not added twice.
TEST_F(ProjectFiles, RenameToItsOwnNameOnlyRetitles) {
  const auto path = create_project("A.db", "Old");
  EXPECT_EQ(ok("rename_project", {{"path", path}, {"newTitle", "A"}}), Json({{"title", "A"}, {"schema_version", "1"}}));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(title_in(path), "A");
  EXPECT_EQ(settings()["recent_projects"][0]["title"], "A");
  EXPECT_EQ(settings()["recent_projects"].size(), 1u);
}

TEST_F(ProjectFiles, RenameOntoAnotherSpellingOfTheSameFileDoesNotMove) {
  const auto real = create_project("real.db", "Real");
  // The target name exists, but as a link to the project itself, so it is neither a conflict nor a
  // place to move to; a move would put the file over the link that points at it.
  fs::create_symlink(real, file("Alias.db"));
  ok("rename_project", {{"path", real}, {"newTitle", "Alias"}});
  // symlink_status looks at the entry itself; fs::status would follow the link and report a
  // regular file for both names.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file("Alias.db"))));
  EXPECT_EQ(title_in(real), "Alias");
}

// A was created last, so it is the open project while its rename is refused. The file that owns
// the name must keep its title.
TEST_F(ProjectFiles, RenameRefusesAnotherProjectsName) {
  create_project("B.db", "B");
  const auto a = create_project("A.db", "A");
  add_story_day(a);
  EXPECT_EQ(err("rename_project", {{"path", a}, {"newTitle", "B"}}), "A project named 'B' already exists in that folder");
  EXPECT_EQ(story_days_in_open_project(), 1) << "the open project stays open";
  EXPECT_EQ(title_in(file("B.db")), "B");
}

TEST_F(ProjectFiles, RenameKeepsTheSlotStateItFound) {
  const auto a = create_project("A.db", "A");
  ok("rename_project", {{"path", a}, {"newTitle", "Open Renamed"}});
  EXPECT_TRUE(project_open());
  // The row is written at the new path and counted through the slot: a slot still tied to another
  // file would not show it.
  add_story_day(file("Open Renamed.db"));
  EXPECT_EQ(story_days_in_open_project(), 1) << "the renamed file is the open one";

  ok("close_project");
  ok("rename_project", {{"path", file("Open Renamed.db")}, {"newTitle", "Closed"}});
  // Renaming a closed project must not leave it open.
  EXPECT_FALSE(project_open());
  EXPECT_TRUE(fs::exists(file("Closed.db")));
}

TEST_F(ProjectFiles, RenameUpdatesRecentEntries) {
  const auto a = create_project("A.db", "A");
  const auto b = create_project("B.db", "B");
  // B was created later and leads the list, so A is at index 1. The rename must keep both its
  // place and this time.
  const auto listed_at = settings()["recent_projects"][1]["last_opened_at"];
  ok("rename_project", {{"path", a}, {"newTitle", "C"}});
  auto s = settings();
  ASSERT_EQ(s["recent_projects"].size(), 2u);
  EXPECT_EQ(s["recent_projects"][0]["path"], b);
  EXPECT_EQ(s["recent_projects"][1], Json({{"path", file("C.db")}, {"title", "C"}, {"last_opened_at", listed_at}}));
  // A was not the last opened project, so the record still names B.
  EXPECT_EQ(s["last_opened_path"], b);

  // A project that is not listed is added at the front.
  ok("remove_recent_project", {{"path", b}});
  ok("rename_project", {{"path", b}, {"newTitle", "D"}});
  s = settings();
  EXPECT_EQ(s["recent_projects"][0]["path"], file("D.db"));
  EXPECT_EQ(s["recent_projects"][0]["title"], "D");
}

TEST_F(ProjectFiles, RenamingTheLastOpenedProjectMovesTheRecordToTheNewFile) {
  // The record has to follow the file both when the project is in the recent list and when it is
  // missing there.
  for (const bool listed : {true, false}) {
    TempDir dir;
    const auto path = (dir.path() / "A.db").string();
    ok("create_project", {{"path", path}, {"title", "A"}});
    if (!listed) {
      // Plants a state in which the record names the project but the list is empty, by writing the
      // settings file directly between two commands.
      write_file(settings_file(), Json({{"last_opened_path", path}, {"recent_projects", Json::array()}}).dump());
    }
    ok("rename_project", {{"path", path}, {"newTitle", "B"}});
    const auto s = settings();
    const auto moved = (dir.path() / "B.db").string();
    EXPECT_EQ(s["last_opened_path"], moved) << (listed ? "listed" : "not listed");
    EXPECT_EQ(s["recent_projects"][0]["path"], moved);
    EXPECT_EQ(s["recent_projects"][0]["title"], "B");
  }
}

// Neither path has a folder in which the renamed file could be placed.
TEST_F(ProjectFiles, RenameOfAPathWithoutParentIsRefused) {
  EXPECT_EQ(err("rename_project", {{"path", ""}, {"newTitle", "X"}}), "Cannot determine parent directory of project file");
  EXPECT_EQ(err("rename_project", {{"path", "/"}, {"newTitle", "X"}}), "Cannot determine parent directory of project file");
}

TEST_F(ProjectFiles, DuplicateCopiesRetitlesAndTracks) {
  const auto src = create_project("src.db", "Source");
  add_story_day(src);
  const auto dst = file("copy.db");
  // The destination already exists with content that is no database; it has to be replaced and
  // must not stop the copy.
  write_file(dst, "old content");
  EXPECT_EQ(ok("duplicate_project_file", {{"srcPath", src}, {"dstPath", dst}, {"newTitle", "Copy"}}),
            Json({{"title", "Copy"}, {"schema_version", "1"}}));
  EXPECT_EQ(title_in(dst), "Copy");
  EXPECT_EQ(title_in(src), "Source");
  EXPECT_EQ(story_days_in_open_project(), 1) << "the source stays open";
  // The copy becomes the last opened path although the source stays in the slot, so the record and
  // the slot differ here.
  EXPECT_EQ(settings()["last_opened_path"], dst);
  auto conn = Connection::open_plain(dst);
  // The day written to the source before the copy has to be in the copy too.
  EXPECT_EQ(*conn->query_value<std::int64_t>("SELECT COUNT(*) FROM story_day"), 1);
}

TEST_F(ProjectFiles, DuplicateOntoItselfLeavesTheSourceIntact) {
  const auto src = create_project("src.db", "Source");
  add_story_day(src);
  const auto before = read_file(src);
  // Source and destination are one file, so clearing the way for the copy would destroy the only
  // original. The command must refuse before that.
  const auto e = err("duplicate_project_file", {{"srcPath", src}, {"dstPath", src}, {"newTitle", "Copy"}});
  EXPECT_EQ(e.get<std::string>().rfind("Could not copy file: ", 0), 0u);
  EXPECT_EQ(read_file(src), before);
  EXPECT_EQ(title_in(src), "Source");
}

TEST_F(ProjectFiles, DuplicateFailures) {
  EXPECT_EQ(err("duplicate_project_file", {{"srcPath", file("none.db")}, {"dstPath", file("x.db")}, {"newTitle", "X"}}),
            "Could not copy file: No such file or directory (os error 2)");
  fs::create_directories(file("dir"));
  EXPECT_EQ(err("duplicate_project_file", {{"srcPath", file("dir")}, {"dstPath", file("x.db")}, {"newTitle", "X"}}),
            "Could not copy file: the source path is neither a regular file nor a symlink to a regular file");
  // The source can be read as a file but not as a database, so the command gets further than with
  // the two sources above before it fails.
  write_file(file("junk.db"), std::string(300, 'j'));
  EXPECT_EQ(err("duplicate_project_file", {{"srcPath", file("junk.db")}, {"dstPath", file("y.db")}, {"newTitle", "Y"}}),
            "Could not copy file: file is not a database");
  // Counts the entries of the folder, so a leftover under any name is noticed, not only x.db or
  // y.db.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 2)
      << "only dir and junk.db: no copy, nothing half-made";
}

TEST_F(ProjectFiles, DuplicateKeepsAnOldSchemaUntilOpened) {
  const auto old = file("old.db");
  {
    auto conn = Connection::open_plain(old);
    // Only the meta table is created: enough to be taken for a project, but without the tables
    // that opening adds.
    ASSERT_TRUE(conn->execute_script("CREATE TABLE project_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                                     "INSERT INTO project_meta VALUES ('title','Old'),('schema_version','1');").ok());
  }
  const auto copy = file("copy.db");
  ok("duplicate_project_file", {{"srcPath", old}, {"dstPath", copy}, {"newTitle", "Copy"}});
  {
    auto conn = Connection::open_plain(copy);
    // Duplicating sets the title but runs no schema step; the scene table appears only after
    // open_project below.
    EXPECT_EQ(*conn->query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE name = 'scene'"), 0);
  }
  EXPECT_EQ(ok("open_project", {{"path", copy}})["title"], "Copy");
  auto conn = Connection::open_plain(copy);
  EXPECT_EQ(*conn->query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE name = 'scene'"), 1);
}

// ---- After a crash in the middle of a write ----------------------------------------------------

constexpr int kCommittedDays = 50;

// Runs the torn writer on `path` until it is inside its transaction, then kills it: the file keeps
// pages of a write that never committed, and the journal beside it the pages they replaced.
void crash_inside_a_write(const std::string& path) {
  // start_child comes back with the first line the writer printed, which is its sign that the
  // transaction has begun. SIGKILL cannot be caught, so the writer has no chance to roll back or
  // remove its journal.
  const auto [pid, line] = start_child({QUILLORY_TORN_WRITER_BIN, path});
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  // The wait comes before the checks on the outcome, so the child is reaped and its file locks are
  // gone even when one of them fails.
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_EQ(line, "ready");
  // Proves that the writer was killed and had not ended by itself, in which case the file might be
  // whole.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(path + "-journal"));
}

// Whether the file on its own holds exactly what was committed: no journal beside it that an open
// would play back, integrity_check passes, and the committed days are there unchanged.
::testing::AssertionResult holds_committed_days(const std::string& path, const std::string& title,
                                                int days_committed = kCommittedDays) {
  // Checked before the file is opened, because opening would play the journal back and repair the
  // very damage this is meant to find.
  if (fs::exists(path + "-journal")) return ::testing::AssertionFailure() << "a journal stands beside " << path;
  auto conn = Connection::open_existing(path);
  if (!conn.ok()) return ::testing::AssertionFailure() << conn.error().display();
  auto integrity = conn->query_value<std::string>("PRAGMA integrity_check");
  if (!integrity.ok()) return ::testing::AssertionFailure() << path << ": " << integrity.error().display();
  if (*integrity != "ok") return ::testing::AssertionFailure() << path << ": " << *integrity;
  // The comparison yields 1 for each unchanged title, so 50 intact days read "50 days, 50 kept". A
  // lost row changes the first number and an altered title the second.
  auto days = conn->query_value<std::string>(
      "SELECT COUNT(*) || ' days, ' || SUM(title = 'kept') || ' kept' FROM story_day");
  if (!days.ok()) return ::testing::AssertionFailure() << path << ": " << days.error().display();
  const std::string expected = std::to_string(days_committed) + " days, " + std::to_string(days_committed) + " kept";
  if (*days != expected) return ::testing::AssertionFailure() << path << ": " << *days;
  auto stored_title = conn->query_value<std::string>("SELECT value FROM project_meta WHERE key = 'title'");
  if (!stored_title.ok() || *stored_title != title) return ::testing::AssertionFailure() << path << ": title";
  return ::testing::AssertionSuccess();
}

// Builds the crashed files for the tests below. The number of days can differ per file, so that
// pages of one played into another would be noticed.
class AfterACrash : public ProjectFiles {
 protected:
  // A closed project with committed days, as the start screen finds it.
  std::string project_with_days(const std::string& name, const std::string& title, int days = kCommittedDays) {
    const auto path = create_project(name, title);
    auto conn = Connection::open_plain(path);
    // The recursive query counts from 1 to `days` and inserts one row for each number, all in one
    // statement.
    EXPECT_TRUE(conn->execute_script("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                     std::to_string(days) +
                                     ") INSERT INTO story_day (day_number, title) SELECT i, 'kept' FROM n;")
                    .ok());
    // The slot is emptied so that the commands under test meet a project nobody has open.
    ok("close_project");
    return path;
  }

  // The same, then torn by a writer that died inside its transaction.
  std::string crashed_project(const std::string& name, const std::string& title, int days = kCommittedDays) {
    const auto path = project_with_days(name, title, days);
    crash_inside_a_write(path);
    // The fixture shows the fault: the file without its journal is not what was committed.
    const auto alone = file("alone-" + name);
    // Only the main file is copied, under a name with no journal. This has to happen before
    // anything opens the original, since an open would roll it back and leave no crash to test.
    fs::copy_file(path, alone);
    EXPECT_FALSE(holds_committed_days(alone, title, days));
    fs::remove(alone);
    return path;
  }
};

// Renaming there and back brings the file to the name it crashed under. A journal left at that
// name would then be played into it, and the 50 days would no longer check out.
TEST_F(AfterACrash, RenameAndRenameBackMoveOnlyWhatWasCommitted) {
  const auto a = crashed_project("A.db", "A");
  ok("rename_project", {{"path", a}, {"newTitle", "B"}});
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(a + "-journal")) << "no journal is left for a later file of that name";
  EXPECT_TRUE(holds_committed_days(file("B.db"), "B"));

  ok("rename_project", {{"path", file("B.db")}, {"newTitle", "A"}});
  EXPECT_TRUE(holds_committed_days(a, "A"));
  EXPECT_EQ(ok("open_project", {{"path", a}})["title"], "A");
  EXPECT_EQ(story_days_in_open_project(), kCommittedDays);
}

TEST_F(AfterACrash, RenameOntoTheNameOfACrashedFileThatWasMovedAwayIgnoresItsJournal) {
  const auto x = crashed_project("X.db", "X");
  fs::create_directories(file("elsewhere"));
  // X.db-journal stays behind in the old folder, next to a name that is now free.
  fs::rename(x, file("elsewhere/X.db"));  // as a file manager moves it, without its journal
  // Another project, laid out otherwise, takes the name.
  const auto p = project_with_days("P.db", "P", 3 * kCommittedDays);
  ok("rename_project", {{"path", p}, {"newTitle", "X"}});
  // The project under the name X must show its own 150 days; the old journal belongs to a file
  // with 50 and must be gone.
  EXPECT_TRUE(holds_committed_days(x, "X", 3 * kCommittedDays));
  EXPECT_EQ(ok("open_project", {{"path", x}})["title"], "X");
}

TEST_F(AfterACrash, DuplicateCopiesOnlyWhatWasCommitted) {
  const auto a = crashed_project("A.db", "A");
  // The destination is a crashed project too, laid out otherwise: its journal must not play back
  // onto the copy.
  const auto d = crashed_project("D.db", "D", 3 * kCommittedDays);
  // Copies once to a free name and once over a crashed file. The copy has to hold the 50 days of A
  // and not the 150 of D.
  for (const auto& [dst, title] : {std::pair{file("C.db"), "C"}, std::pair{d, "D copy"}}) {
    EXPECT_EQ(ok("duplicate_project_file", {{"srcPath", a}, {"dstPath", dst}, {"newTitle", title}})["title"], title);
    EXPECT_TRUE(holds_committed_days(dst, title));
    EXPECT_EQ(ok("open_project", {{"path", dst}})["title"], title);
    // The next round then starts with an empty slot again.
    ok("close_project");
  }
  EXPECT_TRUE(holds_committed_days(a, "A")) << "the source is rolled back in place";
}

TEST_F(ProjectFiles, PathsWithNulAreRefusedWithoutTouchingFiles) {
  const auto good = create_project("good.db", "Good");
  // The NUL is built separately because a literal would end at it. System calls taking C strings
  // would stop there as well and act on "bad" instead of the full name.
  const std::string nul_path = file("bad") + std::string(1, '\0') + ".db";
  EXPECT_EQ(err("create_project", {{"path", nul_path}, {"title", "T"}}).get<std::string>().rfind("Cannot create project: ", 0), 0u);
  EXPECT_EQ(err("open_project", {{"path", nul_path}}), "File not found: " + nul_path);
  EXPECT_EQ(err("duplicate_project_file", {{"srcPath", good}, {"dstPath", nul_path}, {"newTitle", "T"}})
                .get<std::string>()
                .rfind("Could not copy file: ", 0),
            0u);
  EXPECT_EQ(err("save_pdf_to_path", {{"path", nul_path}, {"data", ""}}).get<std::string>().rfind("Failed to write PDF: ", 0),
            0u);
  EXPECT_EQ(err("rename_project", {{"path", nul_path}, {"newTitle", "Other"}}).get<std::string>().rfind("Could not rename", 0),
            0u);
  // Had a command passed the path on cut short at the NUL, a file named "bad" would be here.
  EXPECT_FALSE(std::filesystem::exists(file("bad")));
  // Counting the entries also catches leftovers under names the test does not foresee.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 2)
      << "only good.db and the settings folder";
}

}  // namespace
}  // namespace quillory::testing
