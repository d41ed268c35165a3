// db::open and its schema steps, the database slot and its poisoned lock.
#include "test_support.h"

#include <functional>
#include <optional>

#include <sqlite3.h>

#include "db.h"

namespace quillory::testing {
namespace {

// The error text is read just when opening failed, since a successful result has no error to show.
// The caller owns the returned connection, and it closes when that object goes out of scope.
Connection open_ok(const std::string& path) {
  auto conn = db::open(path);
  EXPECT_TRUE(conn.ok()) << (conn.ok() ? "" : conn.error().display());
  return std::move(conn).value();
}

std::vector<std::string> columns(Connection& conn, const std::string& table) {
  auto st = conn.prepare("SELECT name FROM pragma_table_info(?1)");
  std::vector<std::string> names;
  EXPECT_TRUE(st->bind(1, table).ok());
  while (*st->step()) names.push_back(st->column_text(0));
  return names;
}

bool has_index(Connection& conn, const std::string& name) {
  return *conn.query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?1", name) == 1;
}

// The pk field is zero for ordinary columns and the place in the key, counted from 1, for key
// columns. Counting the positive ones gives the size of a composite key.
std::int64_t pk_columns(Connection& conn, const std::string& table) {
  return *conn.query_value<std::int64_t>("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE pk > 0", table);
}

using Strings = std::vector<std::string>;

TEST(Schema, NewFileHasTheFinalShape) {
  TempDir dir;
  Connection conn = open_ok(dir.file("p.db"));
  EXPECT_EQ(columns(conn, "project_meta"), (Strings{"key", "value"}));
  EXPECT_EQ(columns(conn, "story_day"), (Strings{"id", "day_number", "title", "date", "notes"}));
  EXPECT_EQ(columns(conn, "scene"),
            (Strings{"id", "scene_number", "story_day_id", "position", "title", "synopsis", "notes", "location_group",
                     "location_detail", "int_ext", "time_of_day", "weather", "baseline_condition", "page_count",
                     "created_at", "shooting_date", "location_id", "location_detail_id", "episode"}));
  EXPECT_EQ(columns(conn, "character"), (Strings{"id", "role_number", "character_name", "actor_name", "type", "quantity",
                                                 "sort_position", "notes"}));
  EXPECT_EQ(columns(conn, "scene_character"),
            (Strings{"id", "scene_id", "character_id", "involvement", "notes", "actor_notes"}));
  EXPECT_EQ(columns(conn, "costume"), (Strings{"id", "character_id", "name", "description", "notes", "created_at"}));
  EXPECT_EQ(columns(conn, "scene_character_costume"),
            (Strings{"scene_id", "character_id", "costume_id", "notes", "show_in_costume_sheet"}));
  // Two key columns instead of three mean that the costume is not part of the key, which is what
  // limits a character to one costume in a scene.
  EXPECT_EQ(pk_columns(conn, "scene_character_costume"), 2);
  EXPECT_EQ(columns(conn, "location"), (Strings{"id", "name", "sort_position", "notes", "auto_created"}));
  EXPECT_EQ(columns(conn, "location_detail"), (Strings{"id", "location_id", "name", "sort_position", "auto_created"}));
  EXPECT_EQ(*conn.query_value<std::string>("SELECT settings_json FROM project_settings WHERE id = 1"), "{}");
  // SQLite keeps this setting per connection and not in the file, so it has to be switched on at
  // each open. The cascades depend on it.
  EXPECT_EQ(*conn.query_value<std::int64_t>("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(*conn.query_value<std::int64_t>("SELECT COUNT(*) FROM project_meta"), 0) << "open writes no meta rows";
  for (const char* index : {"idx_scene_position", "idx_scene_story_day", "idx_scene_char_scene",
                            "idx_scene_char_character", "idx_costume_character", "idx_scc_costume"}) {
    EXPECT_TRUE(has_index(conn, index)) << index;
  }
  // The first open of a new file leaves this index out; the next test shows it arriving with the
  // second open.
  EXPECT_FALSE(has_index(conn, "idx_scc_character"));
}

TEST(Schema, SecondOpenOnlyAddsTheCharacterIndex) {
  TempDir dir;
  const auto path = dir.file("p.db");
  std::string schema_before;
  {
    Connection conn = open_ok(path);
    // The table and index definitions are joined in name order so that two opens can be compared
    // as one string. The late index is filtered out here as well as below, so it can't cause a
    // difference. Indexes that SQLite makes itself have no SQL text, and group_concat skips them.
    schema_before = *conn.query_value<std::string>(
        "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE name != 'idx_scc_character' ORDER BY name)");
  }
  Connection conn = open_ok(path);
  EXPECT_TRUE(has_index(conn, "idx_scc_character"));
  EXPECT_EQ(*conn.query_value<std::string>(
                "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE name != 'idx_scc_character' ORDER BY name)"),
            schema_before);
}

// A file as the first version wrote it: no actor notes, no later scene columns, no locations,
// settings or costumes beyond the placeholder.
void write_first_version_file(const std::string& path, bool with_settings_row) {
  // A plain open is needed because db::open would bring the file up to date at once. The helper
  // returns void, as the ASSERT macros require, and a failed one leaves the helper but not the
  // test that called it.
  auto conn = Connection::open_plain(path);
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(conn->execute_script(R"sql(
    CREATE TABLE project_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
    INSERT INTO project_meta VALUES ('title', 'Old'), ('schema_version', '1');
    CREATE TABLE story_day (id INTEGER PRIMARY KEY AUTOINCREMENT, day_number INTEGER NOT NULL, title TEXT, date TEXT, notes TEXT);
    CREATE TABLE scene (id INTEGER PRIMARY KEY AUTOINCREMENT, scene_number TEXT NOT NULL DEFAULT '',
      story_day_id INTEGER REFERENCES story_day(id) ON DELETE SET NULL, position INTEGER NOT NULL, title TEXT,
      synopsis TEXT, notes TEXT, location_group TEXT, location_detail TEXT, int_ext TEXT, time_of_day TEXT,
      weather TEXT, baseline_condition TEXT, page_count TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now')));
    INSERT INTO scene (scene_number, position) VALUES ('1', 10);
    CREATE TABLE character (id INTEGER PRIMARY KEY AUTOINCREMENT, role_number TEXT, character_name TEXT NOT NULL,
      actor_name TEXT, type TEXT NOT NULL DEFAULT 'principal', quantity INTEGER NOT NULL DEFAULT 1, sort_position INTEGER, notes TEXT);
    CREATE TABLE scene_character (id INTEGER PRIMARY KEY AUTOINCREMENT, scene_id INTEGER NOT NULL, character_id INTEGER NOT NULL,
      involvement TEXT, notes TEXT, UNIQUE(scene_id, character_id));
    CREATE TABLE costume (id INTEGER PRIMARY KEY AUTOINCREMENT, character_id INTEGER NOT NULL, scene_id INTEGER NOT NULL,
      description TEXT, notes TEXT);
  )sql").ok());
  // The stored settings differ from the default "{}", so an open that overwrote an existing row
  // would be caught.
  if (with_settings_row) {
    ASSERT_TRUE(conn->execute_script(
        "CREATE TABLE project_settings (id INTEGER PRIMARY KEY, settings_json TEXT NOT NULL DEFAULT '{}');"
        "INSERT INTO project_settings VALUES (1, '{\"split_character_columns\":false}');").ok());
  }
}

TEST(Schema, OldFileGainsExactlyTheMissingColumnsAfterItsOwn) {
  TempDir dir;
  const auto path = dir.file("old.db");
  write_first_version_file(path, true);
  Connection conn = open_ok(path);
  EXPECT_EQ(columns(conn, "scene_character"),
            (Strings{"id", "scene_id", "character_id", "involvement", "notes", "actor_notes"}));
  const auto scene = columns(conn, "scene");
  // SQLite appends added columns at the end of a table, so the four later ones must follow the
  // file's own columns in this order.
  EXPECT_EQ(Strings(scene.end() - 4, scene.end()),
            (Strings{"shooting_date", "location_id", "location_detail_id", "episode"}));
  // The old costume table had a scene_id and no name. Here scene_id is gone and name sits in the
  // middle, which shows that the table was rebuilt and not extended.
  EXPECT_EQ(columns(conn, "costume"), (Strings{"id", "character_id", "name", "description", "notes", "created_at"}));
  EXPECT_EQ(*conn.query_value<std::string>("SELECT settings_json FROM project_settings WHERE id = 1"),
            "{\"split_character_columns\":false}");
  // The scene stored before the upgrade is still there.
  EXPECT_EQ(*conn.query_value<std::int64_t>("SELECT COUNT(*) FROM scene"), 1);
}

// Builds a current file and then swaps in the older assignment table, whose key has three columns
// and which has a position but no visibility column. The inner scope closes the connection, so the
// test that follows opens the file afresh. Foreign keys are turned off because the inserted rows
// point to scenes, characters and costumes that don't exist.
void write_costume_table_of_007(const std::string& path, int rows) {
  {
    Connection conn = open_ok(path);
    ASSERT_TRUE(conn.execute_script(R"sql(
      DROP TABLE scene_character_costume;
      CREATE TABLE scene_character_costume (scene_id INTEGER NOT NULL, character_id INTEGER NOT NULL,
        costume_id INTEGER NOT NULL, notes TEXT, position INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (scene_id, character_id, costume_id),
        FOREIGN KEY (scene_id, character_id) REFERENCES scene_character(scene_id, character_id) ON DELETE CASCADE,
        FOREIGN KEY (costume_id) REFERENCES costume(id) ON DELETE CASCADE);
      PRAGMA foreign_keys = OFF;
    )sql").ok());
    // The scene id runs from 1 to the row count while the other two ids stay at 1, which keeps the
    // three-column key unique.
    for (int i = 0; i < rows; ++i) {
      ASSERT_TRUE(conn.execute("INSERT INTO scene_character_costume (scene_id, character_id, costume_id) VALUES (?1, 1, 1)",
                               static_cast<std::int64_t>(i + 1)).ok());
    }
  }
}

TEST(Schema, Migration008RebuildsOnlyAnEmptyTable) {
  // Zero rows is the one case in which the table may be dropped and rebuilt. One and three rows
  // must both stop the open, and they show that the count in the message is the real one.
  for (const int rows : {0, 1, 3}) {
    TempDir dir;
    const auto path = dir.file("p.db");
    write_costume_table_of_007(path, rows);
    auto opened = db::open(path);
    if (rows == 0) {
      ASSERT_TRUE(opened.ok()) << opened.error().display();
      EXPECT_EQ(pk_columns(*opened, "scene_character_costume"), 2);
      EXPECT_EQ(columns(*opened, "scene_character_costume").back(), "show_in_costume_sheet");
      continue;
    }
    ASSERT_FALSE(opened.ok()) << rows << " rows";
    // The error serialises to a JSON string, hence the escaped quotes around the message. The
    // wording says "rows" for a single row too.
    EXPECT_EQ(opened.error().to_json(),
              "\"Migration 008 cannot run: scene_character_costume contains " + std::to_string(rows) +
                  " rows but the destructive recreate requires an empty table. Manual intervention required (no "
                  "production data was expected at this point).\"");
    EXPECT_FALSE(db::open(path).ok()) << "every open keeps refusing";
    // A plain open runs no schema steps, so the table can be inspected as the refusal left it:
    // still three key columns and the same number of rows.
    auto conn = Connection::open_plain(path);
    EXPECT_EQ(pk_columns(*conn, "scene_character_costume"), 3) << rows << " rows";
    EXPECT_EQ(*conn->query_value<std::int64_t>("SELECT COUNT(*) FROM scene_character_costume"), rows)
        << "the assignments are kept";
  }
}

TEST(Schema, AStepFailingForAnotherReasonThanItsToleranceEndsTheOpen) {
  TempDir dir;
  const auto path = dir.file("p.db");
  { open_ok(path); }
  {
    // The column-adding step meets a view where it expects the location table.
    auto conn = Connection::open_plain(path);
    // The view leaves out auto_created, so the step finds the column missing and tries to add it.
    // SQLite refuses to alter a view, which is a different error from a column that already
    // exists, and so the open must fail.
    ASSERT_TRUE(conn->execute_script("ALTER TABLE location RENAME TO location_rows;"
                                     "CREATE VIEW location AS SELECT id, name, sort_position, notes FROM location_rows;")
                    .ok());
  }
  auto opened = db::open(path);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().display(), "Database error: Cannot add a column to a view");
}

TEST(Schema, NotADatabaseIsRefusedAndLeftAlone) {
  TempDir dir;
  const auto path = dir.file("notes.db");
  // The text is longer than the 100 bytes of a SQLite header but doesn't start with the signature,
  // so SQLite rejects it as soon as it reads the file.
  const std::string content = "These are not the droids you are looking for.\n" + std::string(200, 'x');
  write_file(path, content);
  auto conn = db::open(path);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().display(), "Database error: file is not a database");
  // Comparing the content afterwards shows that the failed open wrote nothing into the user's
  // file.
  EXPECT_EQ(read_file(path), content);
}

TEST(Schema, UnopenablePathNamesThePath) {
  TempDir dir;
  // SQLite can create a missing file but not a missing folder, so this open fails on any platform.
  const auto path = dir.file("missing-folder/p.db");
  auto conn = db::open(path);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().display(), "Database error: unable to open database file: " + path);
  // The explicit length of 6 keeps the zero byte inside the string. Passed on as a C string, the
  // path would end after "a" and name a different file.
  EXPECT_FALSE(db::open(std::string("a\0b.db", 6)).ok());
}

TEST(Slot, GetConnReportsEmptyAndPoisoned) {
  DbState state;
  auto empty = get_conn(state);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().display(), "No project open");

  try {
    // The guard is alive when the exception is thrown, so its destructor runs during unwinding.
    // That is what separates a command that died from one that returned normally.
    auto guard = state.lock();
    ASSERT_TRUE(guard.ok());
    throw std::runtime_error("command died");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(state.poisoned());
  // Asking twice shows that reading the state doesn't clear it. The slot is still empty as well,
  // so the poisoned lock is reported ahead of "No project open".
  for (int i = 0; i < 2; ++i) {
    auto after = get_conn(state);
    ASSERT_FALSE(after.ok());
    EXPECT_EQ(after.error().display(), "Lock poisoned");
  }
}

TEST(Slot, OrdinaryErrorsDoNotPoison) {
  DbState state;
  { auto g = get_conn(state); }
  // get_conn failed here because the slot is empty, but the error was returned as a value and no
  // exception passed through the lock.
  EXPECT_FALSE(state.poisoned());
}

TEST(Transactions, RollBackUnlessCommitted) {
  TempDir dir;
  Connection conn = open_ok(dir.file("t.db"));
  {
    // No commit follows, so leaving the scope must undo the insert, and the count after it is 0.
    // The second block differs by its commit and keeps its row.
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(conn.execute("INSERT INTO story_day (day_number) VALUES (1)").ok());
  }
  EXPECT_EQ(*conn.query_value<std::int64_t>("SELECT COUNT(*) FROM story_day"), 0);
  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(conn.execute("INSERT INTO story_day (day_number) VALUES (1)").ok());
    ASSERT_TRUE(tx->commit().ok());
  }
  EXPECT_EQ(*conn.query_value<std::int64_t>("SELECT COUNT(*) FROM story_day"), 1);
}

// A COMMIT that fails leaves SQLite's transaction open; the guard rolls it back, so the connection
// goes on without the failed change instead of holding every later write in that transaction.
TEST(Transactions, AFailedCommitRollsBackAndTheConnectionGoesOn) {
  TempDir dir;
  const std::string path = dir.file("c.db");
  Connection conn = open_ok(path);
  Connection other = open_ok(path);
  // Declared after both connections, so it is destroyed before them and the statement is finalised
  // while its connection is still open. It stands outside the cases because one function fills it
  // and another resets it.
  std::optional<Statement> reading;  // the other connection's open read, which holds its shared lock
  // Each case makes COMMIT fail in its own way. The release function runs after the transaction
  // guard is gone and removes the obstacle, so what the checks then see is the work of the
  // rollback.
  struct Case {
    const char* what;
    std::function<void()> arrange;  // runs inside the transaction, before the change
    std::function<void()> release;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a foreign key violated at COMMIT",
       [&] {
         // Deferring moves the foreign key check from the INSERT to COMMIT, so the row without a
         // scene or character gets in first. SQLite switches the deferral off again when the
         // transaction ends, so it doesn't reach the next case.
         ASSERT_TRUE(conn.execute_script("PRAGMA defer_foreign_keys = ON").ok());
         ASSERT_TRUE(conn.execute("INSERT INTO scene_character (scene_id, character_id) VALUES (404, 404)").ok());
       },
       [] {}, "Database error: FOREIGN KEY constraint failed"},
      {"a reader on another connection that COMMIT cannot wait out",
       [&] {
         // With no busy timeout COMMIT reports the lock at once instead of waiting for a reader
         // that this same thread holds open.
         sqlite3_busy_timeout(conn.handle(), 0);
         reading.emplace(std::move(other.prepare("SELECT id FROM story_day")).value());
         // The step must return a row and stop there, because a SELECT that has run to its end
         // gives up its shared lock.
         ASSERT_TRUE(*reading->step());
       },
       [&] { reading.reset(); }, "Database error: database is locked"},
  };
  // This row has two uses: it gives the reader something to stop on, and it is the row that the
  // later update and title check work with.
  ASSERT_TRUE(conn.execute("INSERT INTO story_day (day_number) VALUES (1)").ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto tx = Transaction::begin(conn);
      ASSERT_TRUE(tx.ok());
      c.arrange();
      ASSERT_TRUE(conn.execute("INSERT INTO story_day (day_number) VALUES (2)").ok());
      const Status committed = tx->commit();
      ASSERT_FALSE(committed.ok());
      // Searching backwards from position 0 can match just at the start, so this tests for a
      // prefix and allows more text after it.
      EXPECT_EQ(committed.error().display().rfind(c.error, 0), 0u) << committed.error().display();
    }
    c.release();
    // SQLite returns 0 here while a transaction is open and 1 otherwise, so this asks the library
    // itself and not the guard.
    EXPECT_EQ(sqlite3_get_autocommit(conn.handle()), 1) << "no transaction is left open";
    EXPECT_EQ(*conn.query_value<std::int64_t>("SELECT COUNT(*) FROM story_day WHERE day_number = 2"), 0);
    // The orphan row of the first case must be gone along with the story day.
    EXPECT_EQ(*conn.query_value<std::int64_t>("SELECT COUNT(*) FROM scene_character"), 0);
    {
      auto tx = Transaction::begin(conn);
      // SQLite refuses BEGIN inside an open transaction, so a leftover one would show up here.
      ASSERT_TRUE(tx.ok()) << tx.error().display();
      ASSERT_TRUE(conn.execute("UPDATE story_day SET title = ?1", std::string(c.what)).ok());
      ASSERT_TRUE(tx->commit().ok());
    }
    // Reading through the other connection sees committed data alone, so this proves that the
    // title was really saved. Day 2 was rolled back, which leaves one story day to read.
    EXPECT_EQ(*other.query_value<std::string>("SELECT title FROM story_day"), c.what) << "the next change is saved";
  }
}

TEST(Rows, ColumnOfUnexpectedTypeIsADatabaseError) {
  TempDir dir;
  Connection conn = open_ok(dir.file("r.db"));
  // An INTEGER column in SQLite still stores text that doesn't look like a number, so 'three' goes
  // in as text. The mismatch surfaces when the row is read into a StoryDay, and the reported index
  // counts from 0, so day_number is 1.
  ASSERT_TRUE(conn.execute_script("INSERT INTO story_day (day_number, title) VALUES ('three', 'x');").ok());
  auto rows = conn.query_all<StoryDay>("SELECT id, day_number, title, date, notes FROM story_day");
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error().display(), "Database error: Invalid column type Text at index: 1, name: day_number");
}

TEST(Statements, RefusedBindsFailTheStatementInsteadOfBindingNull) {
  TempDir dir;
  Connection conn = open_ok(dir.file("b.db"));
  // The limit belongs to this connection and is set after the schema exists. Texts over 100 bytes
  // are now too long, which gives a cheap way to make a bind fail.
  sqlite3_limit(conn.handle(), SQLITE_LIMIT_LENGTH, 100);
  // The result is stored by value, so both statements have already run when the array is built and
  // the loop just inspects their outcomes.
  struct Case {
    const char* what;
    Result<std::int64_t> result;
    const char* error;
  };
  const Case cases[] = {
      {"a text over the length limit",
       conn.execute("INSERT INTO story_day (day_number, title) VALUES (?1, ?2)", 1, std::string(500, 'x')),
       "Database error: string or blob too big"},
      {"more values than parameters", conn.execute("INSERT INTO story_day (day_number) VALUES (?1)", 2, "extra"),
       "Database error: column index out of range"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result.ok()) << c.what;
    EXPECT_EQ(c.result.error().display(), c.error) << c.what;
  }
  // The first value of either insert could be bound without trouble. A count of 0 shows that one
  // refused bind stops the whole statement, instead of storing a row with a missing title or
  // dropping the extra value.
  EXPECT_EQ(*conn.query_value<std::int64_t>("SELECT COUNT(*) FROM story_day"), 0) << "no statement ran";
}

}  // namespace
}  // namespace quillory::testing
