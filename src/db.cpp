// SQLite wrappers, the database slot and the schema steps run at every open.
#include "db.h"

#include <sqlite3.h>

#include <array>
#include <exception>

namespace quillory {

// ---- Statement --------------------------------------------------------------------------------

void Statement::Finalizer::operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }

// The message belongs to the connection's most recent SQLite call, so it has to be taken before
// any other call is made on that connection.
AppError Statement::error() const { return AppError::database(sqlite3_errmsg(db_)); }

Status Statement::bound(int rc) const {
  if (rc == SQLITE_OK) return ok_status();
  return error();
}

Status Statement::bind(int index, std::int64_t v) { return bound(sqlite3_bind_int64(stmt_.get(), index, v)); }

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the viewed string may go away
// before step(). The length is passed, so no terminator is needed. A view whose data pointer is
// null binds NULL, not an empty text.
Status Statement::bind(int index, std::string_view v) {
  return bound(sqlite3_bind_text64(stmt_.get(), index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind(int index, std::nullopt_t) { return bound(sqlite3_bind_null(stmt_.get(), index)); }

// True means a row is ready to read, false that the statement has finished. Any other code, such
// as a lock that outlasted the busy timeout, becomes an error.
Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return error();
}

Status Statement::run() {
  for (;;) {
    QY_ASSIGN(bool has_row, step());
    if (!has_row) return ok_status();
  }
}

// sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not bound
// again then reads as NULL instead of the previous round's value. The result of the reset is not
// needed, since it only repeats the failure of the last step.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

// Ask for the type before reading the value: a read that converts the column, such as text from an
// integer, leaves the reported type undefined.
int Statement::column_type(int col) const { return sqlite3_column_type(stmt_.get(), col); }

// The view points into SQLite's own memory and ends with the next step, reset or finalize, or with
// a conversion of the same column. The text is fetched before the byte count because fetching may
// convert the value, and the count must be that of the UTF-8 form.
std::string_view Statement::column_view(int col) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), col));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), col)))
              : std::string_view();
}

int Statement::column_count() const { return sqlite3_column_count(stmt_.get()); }
bool Statement::column_is_null(int col) const { return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL; }
// Converts instead of checking: NULL reads as 0. The fetch overloads are the strict way to read.
std::int64_t Statement::column_int(int col) const { return sqlite3_column_int64(stmt_.get(), col); }

std::string Statement::column_text(int col) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), col));
  const int len = sqlite3_column_bytes(stmt_.get(), col);
  return text ? std::string(text, static_cast<std::size_t>(len)) : std::string();
}

AppError Statement::column_type_error(int col) const {
  // Indexed by SQLite's type codes, which run from 1 to 5, so slot 0 only fills the gap. A text in
  // column 2 named title gives "Invalid column type Text at index: 2, name: title".
  static constexpr std::array<const char*, 6> kTypeNames = {"", "Integer", "Real", "Text", "Blob", "Null"};
  const int type = sqlite3_column_type(stmt_.get(), col);
  const char* name = sqlite3_column_name(stmt_.get(), col);
  return AppError::database("Invalid column type " + std::string(kTypeNames[static_cast<std::size_t>(type)]) +
                            " at index: " + std::to_string(col) + ", name: " + (name ? name : ""));
}

// Each fetch checks the stored type first and returns false with out untouched when it does not
// match. NULL matches none of them.
bool Statement::fetch(int col, std::int64_t& out) const {
  if (sqlite3_column_type(stmt_.get(), col) != SQLITE_INTEGER) return false;
  out = sqlite3_column_int64(stmt_.get(), col);
  return true;
}

bool Statement::fetch(int col, std::string& out) const {
  if (sqlite3_column_type(stmt_.get(), col) != SQLITE_TEXT) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), col));
  out.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), col)));
  return true;
}

bool Statement::fetch(int col, bool& out) const {
  if (sqlite3_column_type(stmt_.get(), col) != SQLITE_INTEGER) return false;
  out = sqlite3_column_int64(stmt_.get(), col) != 0;
  return true;
}

bool Statement::fetch(int col, double& out) const {
  const int type = sqlite3_column_type(stmt_.get(), col);
  // Integers are accepted too, because a whole number may be stored as one: a stored 3 reads as
  // 3.0.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
  out = sqlite3_column_double(stmt_.get(), col);
  return true;
}

// ---- Connection -------------------------------------------------------------------------------

void Connection::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

Result<Connection> Connection::open_plain(const std::string& path) { return open_with(path, SQLITE_OPEN_CREATE); }

Result<Connection> Connection::open_existing(const std::string& path) { return open_with(path, 0); }

Result<Connection> Connection::open_read_only(const std::string& path) { return open_with(path, kReadOnly); }

Result<Connection> Connection::open_with(const std::string& path, int flags) {
  const auto nul = path.find('\0');
  // c_str() would end the name at the NUL and open a different, shorter path. The position counts
  // from 0, so "ab", NUL, "c" reports 2.
  if (nul != std::string::npos) {
    return AppError::database("nul byte found in provided data at position: " + std::to_string(nul));
  }
  // This SQLite reads any name that begins with "file:" as a URI (its query can point the
  // connection at another file or into memory), whatever the open flags say; such a name is a
  // relative file name here, and "./" keeps it one.
  const std::string name = path.starts_with("file:") ? "./" + path : path;
  // With flags 0 a missing file is an error, while SQLITE_OPEN_CREATE makes it. Read-only replaces
  // the read-write flag instead of being added to it.
  const int access = flags == kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | flags;
  sqlite3* raw = nullptr;
  // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use it at
  // once. For the connection in the slot, the mutex held by DbState::Guard ensures that.
  const int rc = sqlite3_open_v2(name.c_str(), &raw, access | SQLITE_OPEN_NOMUTEX, nullptr);
  // Wrapped before rc is checked, because SQLite usually hands back a handle even when opening
  // fails, and that handle has to be closed as well. Only when memory runs out is raw null, hence
  // the sqlite3_errstr fallback below.
  Connection conn(raw);
  if (rc != SQLITE_OK) {
    std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return AppError::database(message + ": " + path);
  }
  sqlite3_extended_result_codes(raw, 1);
  // A lock held by another connection is waited for up to 5000 ms before the call fails as busy.
  sqlite3_busy_timeout(raw, 5000);
  return conn;
}

// Only the first statement of the text is compiled; anything after it is ignored without an error.
// Use execute_script for several statements.
Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    return error();
  }
  return Statement(db_.get(), raw);
}

// Runs the statements in turn and stops at the first failure. Outside a transaction each one
// commits by itself, so those before the failure stay in effect.
Status Connection::execute_script(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return ok_status();
  // The message is SQLite's allocation: it is copied into text before being freed. Freeing a null
  // pointer does nothing.
  std::string text = message ? message : sqlite3_errmsg(db_.get());
  sqlite3_free(message);
  return AppError::database(std::move(text));
}

std::string Connection::file_path() const {
  const char* name = sqlite3_db_filename(db_.get(), "main");
  return name == nullptr ? std::string() : std::string(name);
}
// Kept per connection, so read it straight after the insert, before another insert on the same
// connection replaces it.
std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }
// Counts the rows of the latest INSERT, UPDATE or DELETE itself; rows changed by foreign key
// actions are not included.
std::int64_t Connection::changes() const { return sqlite3_changes64(db_.get()); }
AppError Connection::error() const { return AppError::database(sqlite3_errmsg(db_.get())); }

// Replaces the whole content of target with that of source. A failure to start is recorded on
// target, so its message is read from there.
Status copy_database(Connection& source, Connection& target) {
  sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
  if (!backup) return target.error();
  // A page count of -1 copies everything in one call, and success is SQLITE_DONE, not SQLITE_OK.
  // Finish runs before either result is examined, because it releases the backup even after a
  // failed step.
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) return AppError::database(sqlite3_errstr(stepped));
  if (finished != SQLITE_OK) return AppError::database(sqlite3_errstr(finished));
  return ok_status();
}

// ---- Transaction ------------------------------------------------------------------------------

Result<Transaction> Transaction::begin(Connection& conn) {
  // DEFERRED takes no lock until the first read or write, so a busy database shows up at a later
  // statement. SQLite does not nest BEGIN: starting a second transaction on the connection fails.
  QY_TRY(conn.execute_script("BEGIN DEFERRED"));
  return Transaction(conn);
}

// Any early return between begin and commit, such as a failing QY_TRY, ends here and undoes the
// work. The connection must outlive the transaction, which holds only a pointer to it.
Transaction::~Transaction() {
  if (conn_) sqlite3_exec(conn_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
  Connection* conn = conn_;
  QY_TRY(conn->execute_script("COMMIT"));
  // Cleared only after COMMIT has succeeded. If it fails, conn_ stays set and the destructor rolls
  // back.
  conn_ = nullptr;
  return ok_status();
}

// The SQL must take the number as ?1 and the id as ?2. With step 10, ids {7, 3} give 7 the number
// 10 and 3 the number 20. Rows not listed keep their number, an id that names no row changes
// nothing, and an id listed twice ends with its later number. Any error rolls back the whole
// renumbering.
Status renumber_in_order(Connection& conn, const char* sql, const std::vector<std::int64_t>& ids, std::int64_t step) {
  QY_ASSIGN(Transaction tx, Transaction::begin(conn));
  {
    // One statement serves all ids; the inner block finalizes it before the commit.
    QY_ASSIGN(Statement st, conn.prepare(sql));
    std::int64_t number = 0;
    for (const std::int64_t id : ids) {
      number += step;
      // SQLite refuses to bind to a statement that has been stepped and not reset. On the first
      // round this has no effect.
      st.reset();
      QY_TRY(st.bind_all(number, id));
      QY_TRY(st.run());
    }
  }
  return tx.commit();
}

// ---- DbState ----------------------------------------------------------------------------------

DbState::Guard::Guard(DbState& state)
    : state_(&state), lock_(state.mutex_), uncaught_at_start_(std::uncaught_exceptions()) {}

// Comparing with the count taken at construction, not with zero, keeps a guard created while
// another exception was already unwinding from poisoning the state. A guard that no longer owns
// the lock is skipped. The members are destroyed after this body, so poisoned_ is written under
// the mutex.
DbState::Guard::~Guard() {
  // A guard dropped during unwinding means its command died holding the lock.
  if (lock_.owns_lock() && std::uncaught_exceptions() > uncaught_at_start_) state_->poisoned_ = true;
}

Result<DbState::Guard> DbState::lock() {
  // The guard comes first because poisoned_ may only be read under the mutex; the error return
  // releases it again.
  Guard guard(*this);
  if (poisoned_) return AppError::message("Lock poisoned");
  return guard;
}

Result<DbState::Guard> get_conn(DbState& state) {
  QY_ASSIGN(DbState::Guard guard, state.lock());
  // Checked while the lock is held, so the connection found here stays in the slot for as long as
  // the caller keeps the guard.
  if (!guard.slot()) return AppError::message("No project open");
  return guard;
}

// ---- Schema steps -----------------------------------------------------------------------------

namespace db {
namespace {

// IF NOT EXISTS leaves existing tables as they are, so a column added here would reach new files
// only; older ones need an ALTER step. The CHECK lists still admit NULL, because a comparison with
// NULL does not count as a violation. The costume table here is replaced later in the same open.
constexpr const char* kInitialSql = R"sql(
CREATE TABLE IF NOT EXISTS project_meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS story_day (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  day_number INTEGER NOT NULL,
  title TEXT,
  date TEXT,
  notes TEXT
);
CREATE TABLE IF NOT EXISTS scene (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  scene_number TEXT NOT NULL DEFAULT '',
  story_day_id INTEGER REFERENCES story_day(id) ON DELETE SET NULL,
  position INTEGER NOT NULL,
  title TEXT,
  synopsis TEXT,
  notes TEXT,
  location_group TEXT,
  location_detail TEXT,
  int_ext TEXT CHECK(int_ext IN ('INT','EXT','INT/EXT')),
  time_of_day TEXT CHECK(time_of_day IN ('DAY','NIGHT','MORNING','EVENING')),
  weather TEXT CHECK(weather IN ('CLEAR','RAIN','SNOW','WIND')),
  baseline_condition TEXT CHECK(baseline_condition IN ('CLEAN','DIRTY','WET','BLOODY','DAMAGED')),
  page_count TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS character (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  role_number TEXT,
  character_name TEXT NOT NULL,
  actor_name TEXT,
  type TEXT NOT NULL DEFAULT 'principal' CHECK(type IN ('principal','extra','stunt','double','stuntdouble')),
  quantity INTEGER NOT NULL DEFAULT 1,
  sort_position INTEGER,
  notes TEXT
);
CREATE TABLE IF NOT EXISTS scene_character (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  scene_id INTEGER NOT NULL REFERENCES scene(id) ON DELETE CASCADE,
  character_id INTEGER NOT NULL REFERENCES character(id) ON DELETE CASCADE,
  involvement TEXT,
  notes TEXT,
  actor_notes TEXT,
  UNIQUE(scene_id, character_id)
);
CREATE TABLE IF NOT EXISTS costume (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  character_id INTEGER NOT NULL REFERENCES character(id) ON DELETE CASCADE,
  scene_id INTEGER NOT NULL REFERENCES scene(id) ON DELETE CASCADE,
  description TEXT,
  notes TEXT
);
CREATE INDEX IF NOT EXISTS idx_scene_position ON scene(position);
CREATE INDEX IF NOT EXISTS idx_scene_story_day ON scene(story_day_id);
CREATE INDEX IF NOT EXISTS idx_scene_char_scene ON scene_character(scene_id);
CREATE INDEX IF NOT EXISTS idx_scene_char_character ON scene_character(character_id);
)sql";

// SQLite has no IF NOT EXISTS for ADD COLUMN, so on a file that already has location_id the first
// ALTER fails and ends the script; kStep004 tolerates that message.
constexpr const char* kLocationsSql = R"sql(
CREATE TABLE IF NOT EXISTS location (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  sort_position INTEGER,
  notes TEXT
);
CREATE TABLE IF NOT EXISTS location_detail (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  location_id INTEGER NOT NULL REFERENCES location(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  sort_position INTEGER
);
ALTER TABLE scene ADD COLUMN location_id INTEGER REFERENCES location(id) ON DELETE SET NULL;
ALTER TABLE scene ADD COLUMN location_detail_id INTEGER REFERENCES location_detail(id) ON DELETE SET NULL;
)sql";

// Seeds row 1 so that get_project_settings finds it. OR IGNORE keeps settings already saved when
// the step runs again.
constexpr const char* kProjectSettingsSql = R"sql(
CREATE TABLE IF NOT EXISTS project_settings (
  id INTEGER PRIMARY KEY,
  settings_json TEXT NOT NULL DEFAULT '{}'
);
INSERT OR IGNORE INTO project_settings (id, settings_json) VALUES (1, '{}');
)sql";

// The pair of foreign key columns relies on UNIQUE(scene_id, character_id) in scene_character. The
// three-column primary key still allows several costumes for one character in a scene; the 008
// step narrows that.
constexpr const char* kCostumesSql = R"sql(
CREATE TABLE IF NOT EXISTS costume (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  character_id INTEGER NOT NULL REFERENCES character(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_costume_character ON costume(character_id);
CREATE TABLE IF NOT EXISTS scene_character_costume (
  scene_id INTEGER NOT NULL,
  character_id INTEGER NOT NULL,
  costume_id INTEGER NOT NULL,
  notes TEXT,
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (scene_id, character_id, costume_id),
  FOREIGN KEY (scene_id, character_id) REFERENCES scene_character(scene_id, character_id) ON DELETE CASCADE,
  FOREIGN KEY (costume_id) REFERENCES costume(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_scc_costume ON scene_character_costume(costume_id);
CREATE INDEX IF NOT EXISTS idx_scc_character ON scene_character_costume(character_id);
)sql";

// Drops the table with whatever it holds, so run_migration_008_costume_pk runs it only after
// finding no rows. The two-column key then allows one costume for each character in a scene.
constexpr const char* kCostumeOnePerSceneCharacterSql = R"sql(
DROP INDEX IF EXISTS idx_scc_character;
DROP INDEX IF EXISTS idx_scc_costume;
DROP TABLE IF EXISTS scene_character_costume;
CREATE TABLE scene_character_costume (
  scene_id INTEGER NOT NULL,
  character_id INTEGER NOT NULL,
  costume_id INTEGER NOT NULL REFERENCES costume(id) ON DELETE CASCADE,
  notes TEXT,
  show_in_costume_sheet INTEGER NOT NULL DEFAULT 1 CHECK (show_in_costume_sheet IN (0, 1)),
  PRIMARY KEY (scene_id, character_id),
  FOREIGN KEY (scene_id, character_id) REFERENCES scene_character(scene_id, character_id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_scc_costume ON scene_character_costume(costume_id);
)sql";

struct ScriptStep {
  const char* sql;
  // Failures whose message contains one of these words are ignored.
  std::array<const char*, 2> tolerated;
};

Status run_step(Connection& conn, const ScriptStep& step) {
  auto status = conn.execute_script(step.sql);
  if (status.ok()) return status;
  for (const char* words : step.tolerated) {
    // Matching is by substring of SQLite's message. Statements after the tolerated failure have
    // not run, so their order within a script matters.
    if (words && status.error().text().find(words) != std::string::npos) return ok_status();
  }
  return status;
}

// SQLite keeps this setting per connection and does not store it in the file, so it is set at
// every open. Without it the ON DELETE rules would not act.
constexpr ScriptStep kPragma{"PRAGMA foreign_keys = ON;", {nullptr, nullptr}};
constexpr ScriptStep kStep001{kInitialSql, {nullptr, nullptr}};
// On a new file kStep001 has already created actor_notes, so this fails as a duplicate and is
// ignored; it matters for files whose table lacks the column.
constexpr ScriptStep kStep002{"ALTER TABLE scene_character ADD COLUMN actor_notes TEXT;", {"duplicate column name", nullptr}};
constexpr ScriptStep kStep003{"ALTER TABLE scene ADD COLUMN shooting_date TEXT;", {"duplicate column name", nullptr}};
constexpr ScriptStep kStep004{kLocationsSql, {"duplicate column name", "already exists"}};
constexpr ScriptStep kStep005{"ALTER TABLE scene ADD COLUMN episode TEXT;", {"duplicate column name", nullptr}};
constexpr ScriptStep kStep006{kProjectSettingsSql, {nullptr, nullptr}};
constexpr ScriptStep kStep007{kCostumesSql, {nullptr, nullptr}};
constexpr ScriptStep kStep009{
    "ALTER TABLE location ADD COLUMN auto_created INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE location_detail ADD COLUMN auto_created INTEGER NOT NULL DEFAULT 0;",
    {"duplicate column name", nullptr}};

// Drops the placeholder costume table of the first schema (it has scene_id and no name).
Status drop_legacy_costume_if_present(Connection& conn) {
  QY_ASSIGN(Statement st, conn.prepare("PRAGMA table_info(costume)"));
  bool has_scene_id = false;
  bool has_name = false;
  for (;;) {
    // Reading to the end also finishes the statement, so it is no longer active when the table is
    // dropped. A missing table yields no rows, leaves both flags false and drops nothing.
    QY_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    const std::string column = st.column_text(1);
    has_scene_id = has_scene_id || column == "scene_id";
    has_name = has_name || column == "name";
  }
  if (has_scene_id && !has_name) QY_TRY(conn.execute_script("DROP TABLE costume;"));
  return ok_status();
}

}  // namespace

std::string not_a_project_text(const std::string& path) { return path + " is not a Quillory project"; }

Status run_migration_008_costume_pk(Connection& conn) {
  auto pk_columns = conn.query_value<std::int64_t>(
      "SELECT COUNT(*) FROM pragma_table_info('scene_character_costume') WHERE pk > 0");
  // A count of 2 means the table already has its final key, and 0 that there is no table or no
  // key. The table made by kStep007 counts 3 and goes on to be recreated.
  if (!pk_columns.ok() || *pk_columns == 0 || *pk_columns == 2) return ok_status();
  QY_ASSIGN(std::int64_t rows, conn.query_value<std::int64_t>("SELECT COUNT(*) FROM scene_character_costume"));
  if (rows > 0) {
    return AppError::message("Migration 008 cannot run: scene_character_costume contains " + std::to_string(rows) +
                             " rows but the destructive recreate requires an empty table. Manual intervention "
                             "required (no production data was expected at this point).");
  }
  return conn.execute_script(kCostumeOnePerSceneCharacterSql);
}

Result<FileContent> content_of(Connection& conn) {
  // Opening a file does not yet read it, so one that is not an SQLite database first fails at this
  // query. Any table or index counts as an object.
  QY_ASSIGN(std::int64_t objects, conn.query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master"));
  if (objects == 0) return FileContent::Empty;
  // A table named project_meta is the only mark of a project; its rows are not looked at.
  QY_ASSIGN(std::int64_t meta, conn.query_value<std::int64_t>(
                                   "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'project_meta'"));
  return meta > 0 ? FileContent::Project : FileContent::OtherDatabase;
}

// A missing path becomes a new, empty database and then a project. No transaction spans the steps,
// so a failure leaves earlier ones in place; each is written to be run again at the next open.
Result<Connection> open(const std::string& path) {
  QY_ASSIGN(Connection conn, Connection::open_plain(path));
  // The steps below drop and add tables: they run only on a project (of any earlier shape) or on a
  // database with nothing in it yet, never on another program's database.
  QY_ASSIGN(FileContent content, content_of(conn));
  if (content == FileContent::OtherDatabase) return AppError::message(not_a_project_text(path));
  for (const ScriptStep* step : {&kPragma, &kStep001, &kStep002, &kStep003, &kStep004, &kStep005, &kStep006}) {
    QY_TRY(run_step(conn, *step));
  }
  // Has to come between kStep001, which may just have created the placeholder, and kStep007, whose
  // CREATE TABLE IF NOT EXISTS would otherwise keep it and then lack the name column.
  QY_TRY(drop_legacy_costume_if_present(conn));
  QY_TRY(run_step(conn, kStep007));
  QY_TRY(run_migration_008_costume_pk(conn));
  QY_TRY(run_step(conn, kStep009));
  return conn;
}

}  // namespace db
}  // namespace quillory
// column_type returns SQLite's raw code, so Statement's own constants must have the same values; a
// mismatch stops the build.
static_assert(SQLITE_INTEGER == quillory::Statement::kInteger && SQLITE_TEXT == quillory::Statement::kText);
