// Shared test fixtures: a temporary folder, a Core whose settings live inside it, and helpers to
// call commands with JSON and read their answers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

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

  // Creates and opens a project file in the temp folder; returns its path.
  std::string create_project(const std::string& name = "show.db", const std::string& title = "Show");

  std::string settings_file() const { return (data_dir() / "settings.json").string(); }
  std::filesystem::path data_dir() const { return temp_.path() / "data"; }
  std::string file(const std::string& name) const { return temp_.file(name); }

  TempDir temp_;
  Core core_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

}  // namespace quillory::testing
