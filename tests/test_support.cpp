#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>

namespace quillory::testing {

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("quillory-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

CoreTest::CoreTest() : core_(AppHandle::with_data_dir(temp_.path() / "data")) {}

Reply CoreTest::call(std::string_view command, const Json& args) { return core_.invoke(command, args); }

Json CoreTest::ok(std::string_view command, const Json& args) {
  Reply r = call(command, args);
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

std::string read_file(const std::string& path) {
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
