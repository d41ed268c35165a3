// A writer that is meant to be killed: it opens a project file, starts a write transaction larger
// than its page cache (so changed pages reach the file before any commit, with the pages they
// replaced in the rollback journal), prints "ready" and waits. Killed with SIGKILL at that point,
// it leaves what a crash in the middle of a write leaves: a torn file and a hot journal beside it.
#include <sqlite3.h>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROJECT_FILE\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  const char* torn_write =
      "PRAGMA cache_size = 8;"
      "BEGIN;"
      "UPDATE story_day SET title = 'torn';"
      // Filler in a table of its own, so the pages of the days are left behind in the cache and
      // are the first written out to the file, wherever the days lie in it.
      "CREATE TABLE torn_filler (notes TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO torn_filler (notes) SELECT hex(randomblob(200)) FROM n;";
  char* error = nullptr;
  if (sqlite3_exec(db, torn_write, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "write: %s\n", error);
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  for (;;) ::pause();
}
