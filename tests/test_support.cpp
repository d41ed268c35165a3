/*
 * Gives each test its own folder and Core, and ways to drive them. Commands go through call(), and
 * ok() and err() add a check of the reply's kind before parsing it. exec() and count() bypass the
 * commands by locking the Core's own database, while ProjectFile writes through a separate
 * connection.
 */
#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>

namespace quillory::testing {

TempDir::TempDir() {
  std::random_device rd;
  // create_directories accepts a folder that already exists, so the random name is what keeps test
  // runs apart.
  path_ = std::filesystem::temp_directory_path() / ("quillory-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// temp_ is declared before core_, so the folder exists before the Core is built and is removed
// only after the Core is destroyed.
CoreTest::CoreTest() : core_(AppHandle::with_data_dir(temp_.path() / "data")) {}

Reply CoreTest::call(std::string_view command, const Json& args) { return core_.invoke(command, args); }

Json CoreTest::ok(std::string_view command, const Json& args) {
  Reply r = call(command, args);
  // A wrong kind marks the test failed but does not stop it; the reply is still parsed and
  // returned.
  EXPECT_EQ(r.kind, Reply::Kind::Ok) << command << " " << args.dump() << " -> " << r.json;
  return Json::parse(r.json);
}

Json CoreTest::err(std::string_view command, const Json& args) {
  Reply r = call(command, args);
  EXPECT_EQ(r.kind, Reply::Kind::Error) << command << " " << args.dump() << " -> " << r.json;
  return Json::parse(r.json);
}

std::string CoreTest::create_project(const std::string& name, const std::string& title) {
  const std::string path = file(name);
  ok("create_project", {{"path", path}, {"title", title}});
  return path;
}

void CoreTest::exec(const std::string& sql) {
  auto guard = core_.db().lock();
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(guard.ok());
  auto status = guard.value().conn().execute_script(sql);
  ASSERT_TRUE(status.ok()) << status.error().display();
}

std::int64_t CoreTest::count(const std::string& sql) {
  auto guard = core_.db().lock();
  EXPECT_TRUE(guard.ok());
  auto n = guard.value().conn().query_value<std::int64_t>(sql);
  EXPECT_TRUE(n.ok()) << n.error().display();
  // A failed query gives -1, which no real count can equal.
  return n.ok() ? n.value() : -1;
}

ProjectFile::ProjectFile(const std::string& path) : conn_(Connection::open_plain(path).value()) {
  // SQLite keeps this setting per connection, so the second one must turn it on itself.
  EXPECT_TRUE(conn_.execute_script("PRAGMA foreign_keys = ON;").ok());
}

Id ProjectFile::story_day(std::int64_t day_number, const OptText& title) {
  EXPECT_TRUE(conn_.execute("INSERT INTO story_day (day_number, title) VALUES (?1, ?2)", day_number, title).ok());
  return conn_.last_insert_rowid();
}

Id ProjectFile::scene(const std::string& number, std::int64_t position, OptInt story_day_id) {
  EXPECT_TRUE(conn_.execute("INSERT INTO scene (scene_number, position, story_day_id) VALUES (?1, ?2, ?3)", number,
                            position, story_day_id)
                  .ok());
  return conn_.last_insert_rowid();
}

std::int64_t ProjectFile::count(const std::string& sql) { return conn_.query_value<std::int64_t>(sql).value(); }

std::string read_file(const std::string& path) {
  // Binary mode keeps line endings as stored.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace quillory::testing
