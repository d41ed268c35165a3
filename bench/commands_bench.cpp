// Times each read command through the dispatcher (JSON in, JSON out) beside the very SQL it runs,
// stepped directly through SQLite reading every column, and prints the ratio per command; then the
// whole-list writes. The SQL of each command is captured from SQLite's statement trace while the
// command runs, so both sides run the same statements with the same values.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <map>

#include "production_generator.h"

namespace quillory::bench {
namespace {

// Builds a list of read commands with arguments taken from the open project, records the SQL each
// one issues, and registers a dispatch and a direct benchmark for every entry. The captured
// statements sit in the case itself, so capture has to finish before the benchmarks run. The
// reporter collects times under the benchmark names, and the closing table pairs the two sides by
// looking up those same names.
struct ReadCase {
  std::string command;
  Json args;
  std::vector<std::string> sql;  // captured
};

// The context is the vector that capture_sql registered. Expansion writes the bound values into
// the text, so the statement can later be prepared without binding anything. SQLite allocates the
// expanded string, so it is copied and then released with sqlite3_free; a null result is skipped.
int capture_statement(unsigned, void* context, void* stmt, void*) {
  auto* out = static_cast<std::vector<std::string>*>(context);
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
  if (expanded) {
    out->emplace_back(expanded);
    sqlite3_free(expanded);
  }
  return 0;
}

// The lock is held only while the pointer is read, so the caller receives the handle without it.
sqlite3* handle_of(Core& core) {
  auto guard = core.db().lock();
  return guard->conn().handle();
}

std::vector<std::string> capture_sql(Core& core, const ReadCase& c) {
  std::vector<std::string> sql;
  sqlite3* db = handle_of(core);
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, capture_statement, &sql);
  must(core, c.command, c.args);
  // The registered context points at the local vector, so the trace is removed before the function
  // returns.
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
  return sql;
}

// Prepares and steps one statement, touching every column of every row as its stored type.
void step_every_column(sqlite3* db, const std::string& sql, std::size_t& bytes) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db) + ": " + sql);
  }
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(stmt, i)) {
        // Adding the low bit makes the sum depend on the value read without letting large integers
        // dominate it.
        case SQLITE_INTEGER: bytes += static_cast<std::size_t>(sqlite3_column_int64(stmt, i) & 1); break;
        case SQLITE_FLOAT: bytes += sqlite3_column_double(stmt, i) > 0 ? 1 : 0; break;
        case SQLITE_TEXT:
          // The text is fetched before its length because sqlite3_column_bytes then reports the
          // size of that UTF-8 form.
          benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
          break;
        default: break;
      }
    }
  }
  sqlite3_finalize(stmt);
}

// Keeps the real time per benchmark name for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      // Aggregate rows such as mean or median, and runs that failed, are left out. A repeated name
      // overwrites its earlier time.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace
}  // namespace quillory::bench

int main(int argc, char** argv) {
  using namespace quillory;
  using namespace quillory::bench;
  // Runs before the project option is read because it removes the benchmark library's own flags
  // from argv.
  benchmark::Initialize(&argc, argv);

  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--project" && i + 1 < argc) path = argv[++i];
  }
  const bool shm = std::filesystem::is_directory("/dev/shm");
  // Where /dev/shm exists the files live in memory, which keeps disk speed out of the timings.
  const auto work = (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) / "quillory-bench";
  std::filesystem::create_directories(work);
  Core core(AppHandle::with_data_dir(work / "data"));

  Production p;
  try {
    if (path.empty()) {
      path = (work / "production.db").string();
      std::cerr << "generating " << path << " ...\n";
      p = generate_production(core, path);
    } else {
      must(core, "open_project", {{"path", path}});
    }
  } catch (const std::exception& e) {
    std::cerr << "quillory-bench: " << e.what() << "\n";
    return 1;
  }

  const auto id_list = [&](const char* command) {
    std::vector<std::int64_t> ids;
    for (const auto& row : must(core, command, Json::object())) ids.push_back(row["id"]);
    return ids;
  };
  const auto scenes = id_list("list_scenes");
  const auto principals = id_list("list_principals");
  const auto locations = id_list("list_locations");
  // Takes the middle of the list, for example index 2 of 5. The project needs at least one scene,
  // one principal and one location, and the first principal needs a costume, because their ids
  // become the arguments below.
  const std::int64_t scene = scenes[scenes.size() / 2];
  const std::int64_t principal = principals.front();
  const std::int64_t costume = must(core, "list_character_costumes", {{"characterId", principal}})[0]["id"];

  std::vector<ReadCase> cases = {
      {"get_project_overview", Json::object(), {}},
      {"list_story_days", Json::object(), {}},
      {"list_scenes", Json::object(), {}},
      {"get_scene", {{"id", scene}}, {}},
      {"list_principals", Json::object(), {}},
      {"list_extras", Json::object(), {}},
      {"list_all_characters", Json::object(), {}},
      {"list_scene_characters", {{"sceneId", scene}}, {}},
      {"get_character_continuity", {{"characterId", principal}}, {}},
      {"list_character_costumes", {{"characterId", principal}}, {}},
      {"list_character_scene_costumes", {{"characterId", principal}}, {}},
      {"list_scene_costumes", {{"sceneId", scene}}, {}},
      {"list_costume_scenes", {{"costumeId", costume}}, {}},
      {"list_locations", Json::object(), {}},
      {"list_all_location_details", Json::object(), {}},
      {"list_location_details", {{"locationId", locations.front()}}, {}},
      {"get_project_settings", Json::object(), {}},
  };
  // Fills the vectors in place, by reference, before any benchmark reads them.
  for (auto& c : cases) c.sql = capture_sql(core, c);

  for (const auto& c : cases) {
    // Registration only stores the lambda, which runs later from RunSpecifiedBenchmarks. It holds
    // a reference to the case, so the vector must not grow or be destroyed before then.
    benchmark::RegisterBenchmark(("dispatch/" + c.command).c_str(), [&core, &c](benchmark::State& state) {
      for (auto _ : state) {
        Reply r = core.invoke(c.command, c.args);
        benchmark::DoNotOptimize(r.json.data());
      }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("direct/" + c.command).c_str(), [&core, &c](benchmark::State& state) {
      // Taken once outside the loop, so locking is not part of the direct time.
      auto guard = core.db().lock();
      sqlite3* db = guard->conn().handle();
      std::size_t bytes = 0;
      for (auto _ : state) {
        // Every iteration prepares, steps and finalizes each statement afresh, so SQL compilation
        // counts towards the baseline.
        for (const auto& sql : c.sql) step_every_column(db, sql, bytes);
      }
      benchmark::DoNotOptimize(bytes);
    })->Unit(benchmark::kMicrosecond);
  }

  benchmark::RegisterBenchmark("write/reorder_scenes_all", [&core, scenes](benchmark::State& state) {
    auto order = scenes;
    for (auto _ : state) {
      // Reversing before each call gives consecutive calls opposite orders, so a call does not
      // just repeat the order sent before it.
      std::reverse(order.begin(), order.end());
      must(core, "reorder_scenes", {{"ids", order}});
    }
    state.counters["scenes"] = static_cast<double>(order.size());
  })->Unit(benchmark::kMillisecond);
  // Without an anchor a scene goes to the end; after the first scene every later one moves.
  benchmark::RegisterBenchmark("write/insert_scene_after_first", [&core](benchmark::State& state) {
    // Read afresh because the reorder benchmark may have left a different scene in front.
    const std::int64_t first = must(core, "list_scenes", Json::object())[0]["id"];
    for (auto _ : state) {
      const std::int64_t id = must(core, "insert_scene_after", {{"afterId", first}})["id"];
      state.PauseTiming();
      // Removing the new scene outside the timed part keeps the list from growing with the
      // iteration count, so later inserts do not face more scenes than earlier ones.
      must(core, "delete_scene", {{"id", id}});
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-32s %14s %14s %8s\n", "read command", "dispatch (us)", "direct SQL (us)", "ratio");
  int over = 0;
  for (const auto& c : cases) {
    const auto d = reporter.times.find("dispatch/" + c.command);
    const auto s = reporter.times.find("direct/" + c.command);
    // A benchmark filter or a failed run can leave one side without a time, and such a command
    // gets no row.
    if (d == reporter.times.end() || s == reporter.times.end()) continue;
    const double ratio = d->second / s->second;
    // The comparison adds 1 or 0: 30 us against 12 us is 2.5 and counts, while exactly 2.0 does
    // not.
    over += ratio > 2.0;
    std::printf("%-32s %14.1f %14.1f %7.2fx\n", c.command.c_str(), d->second, s->second, ratio);
  }
  std::printf("%d of %zu read commands over 2x their direct SQL\n", over, cases.size());
  benchmark::Shutdown();
  return 0;
}
