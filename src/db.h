// SQLite access: owned connections and statements, typed row reading, the database slot with its
// lock, and db::open, which brings a project file's schema up to date at every open.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "models.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillory {

class Connection;

// R's table columns in its field order, each qualified by `alias` when one is given
// ("s.id, s.scene_number, ..."): every statement that reads a record names its columns through this.
template <class R>
std::string column_list(std::string_view alias = {}) {
  std::string out;
  std::apply(
      [&](const auto&... f) {
        auto add = [&](const char* column) {
          if (!out.empty()) out += ", ";
          if (!alias.empty()) (out += alias) += '.';
          out += column;
        };
        (add(f.column), ...);
      },
      Fields<R>::list);
  return out;
}

// The base SELECT of a record's table: "SELECT <its columns> FROM <table>".
template <class R>
std::string select_from(std::string_view table) {
  return "SELECT " + column_list<R>() + " FROM " + std::string(table);
}

class Statement {
 public:
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Each bind reports SQLite's refusal (an index beyond the statement's parameters, a text over
  // the length limit) instead of leaving the parameter NULL.
  Status bind(int index, std::int64_t v);
  Status bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
  Status bind(int index, bool v) { return bind(index, static_cast<std::int64_t>(v ? 1 : 0)); }
  Status bind(int index, std::string_view v);
  Status bind(int index, const std::string& v) { return bind(index, std::string_view(v)); }
  Status bind(int index, const char* v) { return bind(index, std::string_view(v)); }
  Status bind(int index, std::nullopt_t);
  template <class T>
  Status bind(int index, const std::optional<T>& v) {
    return v ? bind(index, *v) : bind(index, std::nullopt);
  }
  // Binds ?1, ?2, ... in order; stops at the first refusal.
  template <class... P>
  Status bind_all(const P&... params) {
    int index = 1;
    Status status = ok_status();
    ((status.ok() ? void(status = bind(index++, params)) : void()), ...);
    return status;
  }

  // One step: true when a row is ready, false when done.
  Result<bool> step();
  // Runs to completion, expecting no rows.
  Status run();
  void reset();

  static constexpr int kInteger = 1;  // SQLITE_INTEGER
  static constexpr int kText = 3;     // SQLITE_TEXT
  int column_type(int col) const;
  // The text of a column, valid until the next step.
  std::string_view column_view(int col) const;
  int column_count() const;
  bool column_is_null(int col) const;
  std::int64_t column_int(int col) const;
  std::string column_text(int col) const;

  // Reads one column into a record field; false when the stored value is of another type (or NULL
  // for a required field).
  bool fetch(int col, std::int64_t& out) const;
  bool fetch(int col, std::string& out) const;
  bool fetch(int col, bool& out) const;
  bool fetch(int col, double& out) const;
  template <class T>
  bool fetch(int col, std::optional<T>& out) const {
    if (column_is_null(col)) {
      out.reset();
      return true;
    }
    if (!out) out.emplace();
    return fetch(col, *out);
  }

  // Writes one column as a JSON value of field type T; false when the stored value does not fit.
  template <class T>
  bool write_column(JsonWriter& w, int col) const {
    if constexpr (is_optional<T>::value) {
      if (column_is_null(col)) {
        w.null();
        return true;
      }
      return write_column<typename T::value_type>(w, col);
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (column_type(col) != kText) return false;
      w.string(column_view(col));
      return true;
    } else if constexpr (std::is_same_v<T, bool>) {
      if (column_type(col) != kInteger) return false;
      w.boolean(column_int(col) != 0);
      return true;
    } else {
      static_assert(std::is_same_v<T, std::int64_t>, "no column form for this field type");
      if (column_type(col) != kInteger) return false;
      w.integer(column_int(col));
      return true;
    }
  }

  // The same, with the database layer's error for a value of another type.
  template <class T>
  Status read_column(int col, T& out) const {
    if (!fetch(col, out)) return column_type_error(col);
    return ok_status();
  }

  // Reads the current row's columns, from `first_col` on, into a record in field order.
  template <class R>
  Status read_into(R& r, int first_col = 0) const {
    int col = first_col;
    int failed = -1;
    std::apply([&](const auto&... f) { ((failed < 0 && !fetch(col, r.*(f.member)) ? failed = col : 0, ++col), ...); },
               Fields<R>::list);
    if (failed >= 0) return column_type_error(failed);
    return ok_status();
  }

  // Writes the current row's columns, from `first_col` on, as R's JSON object, with the same
  // checks of the stored types as read_into.
  template <class R>
  Status write_record(JsonWriter& w, int first_col = 0) const {
    int col = first_col;
    int failed = -1;
    w.begin_object();
    std::apply(
        [&](const auto&... f) {
          ((failed < 0 && (w.key(f.name), !write_column<std::decay_t<decltype(std::declval<R>().*(f.member))>>(w, col))
                ? failed = col
                : 0,
            ++col),
           ...);
        },
        Fields<R>::list);
    w.end_object();
    if (failed >= 0) return column_type_error(failed);
    return ok_status();
  }

  template <class R>
  Result<R> read_record(int first_col = 0) const {
    R r{};
    QY_TRY(read_into(r, first_col));
    return r;
  }

  sqlite3_stmt* handle() const { return stmt_.get(); }

 private:
  friend class Connection;
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const noexcept;
  };
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  AppError error() const;
  Status bound(int rc) const;
  AppError column_type_error(int col) const;

  sqlite3* db_ = nullptr;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

class Connection {
 public:
  // Opens (or creates) the file with the connection settings every project connection uses:
  // read-write, create, no URI names, no per-connection mutex, extended result codes, 5 s busy timeout.
  static Result<Connection> open_plain(const std::string& path);
  // The same settings, for a file that must already exist (a missing file is an error, not created).
  static Result<Connection> open_existing(const std::string& path);
  // An existing file opened for reading only, to look into it without changing it.
  static Result<Connection> open_read_only(const std::string& path);

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Result<Statement> prepare(std::string_view sql);
  // Runs a script of statements one by one, each committed on its own, stopping at the first failure.
  Status execute_script(const std::string& sql);

  // Prepares, binds and runs a statement that returns no rows; yields the number of changed rows.
  template <class... P>
  Result<std::int64_t> execute(std::string_view sql, const P&... params) {
    QY_ASSIGN(Statement st, prepare(sql));
    QY_TRY(st.bind_all(params...));
    QY_TRY(st.run());
    return changes();
  }

  // Exactly one row read into R; no row is "Query returned no rows".
  template <class R, class... P>
  Result<R> query_one(std::string_view sql, const P&... params) {
    QY_ASSIGN(Statement st, prepare(sql));
    QY_TRY(st.bind_all(params...));
    QY_ASSIGN(bool has_row, st.step());
    if (!has_row) return AppError::database(kNoRows);
    return st.template read_record<R>();
  }

  // The first column of exactly one row.
  template <class T, class... P>
  Result<T> query_value(std::string_view sql, const P&... params) {
    QY_ASSIGN(Statement st, prepare(sql));
    QY_TRY(st.bind_all(params...));
    QY_ASSIGN(bool has_row, st.step());
    if (!has_row) return AppError::database(kNoRows);
    T v{};
    QY_TRY(st.read_column(0, v));
    return v;
  }

  // Every row written as R's JSON object into one JSON array, in the order the database returns them.
  template <class R, class... P>
  Result<JsonText<std::vector<R>>> query_json(std::string_view sql, const P&... params) {
    QY_ASSIGN(Statement st, prepare(sql));
    QY_TRY(st.bind_all(params...));
    JsonWriter w;
    w.begin_array();
    for (;;) {
      QY_ASSIGN(bool has_row, st.step());
      if (!has_row) break;
      QY_TRY(st.template write_record<R>(w));
    }
    w.end_array();
    return JsonText<std::vector<R>>{w.take()};
  }

  // Every row read into R, in the order the database returns them.
  template <class R, class... P>
  Result<std::vector<R>> query_all(std::string_view sql, const P&... params) {
    QY_ASSIGN(Statement st, prepare(sql));
    QY_TRY(st.bind_all(params...));
    std::vector<R> rows;
    for (;;) {
      QY_ASSIGN(bool has_row, st.step());
      if (!has_row) break;
      QY_TRY(st.read_into(rows.emplace_back()));
    }
    return rows;
  }

  // The file of the main database as SQLite opened it (an absolute path).
  std::string file_path() const;
  std::int64_t last_insert_rowid() const;
  std::int64_t changes() const;
  AppError error() const;
  sqlite3* handle() const { return db_.get(); }

  static constexpr const char* kNoRows = "Query returned no rows";

 private:
  struct Closer {
    void operator()(sqlite3* db) const noexcept;
  };
  explicit Connection(sqlite3* db) : db_(db) {}
  static constexpr int kReadOnly = -1;
  static Result<Connection> open_with(const std::string& path, int flags);
  std::unique_ptr<sqlite3, Closer> db_;
};

// Writes step, 2 * step, 3 * step, ... to the rows of `ids` in list order, in one deferred
// transaction through one prepared statement; `sql` takes the number as ?1 and the id as ?2.
// Ids that name no row are passed over.
Status renumber_in_order(Connection& conn, const char* sql, const std::vector<std::int64_t>& ids, std::int64_t step);

// Copies the whole main database of `source` into `target` through SQLite's backup, which reads the
// source as one consistent snapshot of what was committed.
Status copy_database(Connection& source, Connection& target);

// True for the database layer's "Query returned no rows", which some commands report as NotFound.
inline bool is_no_rows(const AppError& e) {
  return e.kind() == AppError::Kind::Database && e.text() == Connection::kNoRows;
}

// A deferred transaction that rolls back unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& conn);
  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();
  Status commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;
};

// The one slot for the open project's connection, behind a lock that is poisoned when a command
// dies while holding it.
class DbState {
 public:
  class Guard {
   public:
    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) noexcept = default;
    ~Guard();
    std::optional<Connection>& slot() { return state_->conn_; }
    // Only valid when the slot holds a connection (get_conn checks it).
    Connection& conn() { return *state_->conn_; }
    Connection* operator->() { return &*state_->conn_; }

   private:
    friend class DbState;
    explicit Guard(DbState& state);
    DbState* state_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_at_start_;
  };

  // Takes the lock; "Lock poisoned" once a command has died holding it.
  Result<Guard> lock();
  bool poisoned() const { return poisoned_; }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::optional<Connection> conn_;
};

// The lock and the open connection: "Lock poisoned", then "No project open".
Result<DbState::Guard> get_conn(DbState& state);

namespace db {

// What a database holds, as far as the schema steps are concerned.
enum class FileContent {
  Empty,          // nothing yet: a new file, or one of zero bytes
  Project,        // a project of any shape the steps know (every shape has project_meta)
  OtherDatabase,  // another program's database
};
Result<FileContent> content_of(Connection& conn);
// "<path> is not a Quillory project"
std::string not_a_project_text(const std::string& path);

// Opens or creates the project file at `path` and runs every schema step in order. Refuses,
// untouched, a database that is neither empty nor a project.
Result<Connection> open(const std::string& path);

Status run_migration_008_costume_pk(Connection& conn);

}  // namespace db

}  // namespace quillory
