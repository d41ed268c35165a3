// Shared test fixtures: a temporary folder, a Core whose settings live inside it, and helpers to
// call commands with JSON and read their answers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "db.h"
#include "lib.h"

namespace quillory::testing {

// A fresh folder under the system temp dir, removed with its contents at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A Core with its data directory in a temp folder, and a project folder beside it.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest();

  // Calls a command; the reply's kind and JSON text as the transport would see them.
  Reply call(std::string_view command, const Json& args = Json::object());
  // Calls a command that must succeed; returns its parsed result.
  Json ok(std::string_view command, const Json& args = Json::object());
  // Calls a command that must fail with an AppError or argument error; returns the parsed error value.
  Json err(std::string_view command, const Json& args = Json::object());

  // Runs SQL on the open project's own connection, outside the commands, to arrange data or faults.
  void exec(const std::string& sql);
  // The first column of the one row of a counting query on the open project.
  std::int64_t count(const std::string& sql);

  // Creates and opens a project file in the temp folder; returns its path.
  std::string create_project(const std::string& name = "show.db", const std::string& title = "Show");

  std::string settings_file() const { return (data_dir() / "settings.json").string(); }
  std::filesystem::path data_dir() const { return temp_.path() / "data"; }
  std::string file(const std::string& name) const { return temp_.file(name); }

  TempDir temp_;
  Core core_;
};

// A second connection to a project file (foreign keys on), for writing rows that other commands
// own, so a suite can stand on its own commands alone.
class ProjectFile {
 public:
  explicit ProjectFile(const std::string& path);
  Id story_day(std::int64_t day_number, const OptText& title = std::nullopt);
  Id scene(const std::string& number, std::int64_t position, OptInt story_day_id = std::nullopt);
  std::int64_t count(const std::string& sql);
  Connection& conn() { return conn_; }

 private:
  Connection conn_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

}  // namespace quillory::testing
