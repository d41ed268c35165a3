#include "dialog_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace quillory::bridge {
namespace {

TEST(DialogPaths, SaveAnswersGetTheFiltersSingleExtension) {
  struct Case {
    const char* chosen;
    std::vector<std::string> extensions;
    const char* expected;
  };
  const Case cases[] = {
      {"/films/Summer Film", {"db"}, "/films/Summer Film.db"},
      {"/films/Summer Film.db", {"db"}, "/films/Summer Film.db"},
      {"/films/Budget.DB", {"db"}, "/films/Budget.DB"},             // any letter case counts
      {"/films/Budget.Db", {"DB"}, "/films/Budget.Db"},
      {"/films/report.pdf", {"db"}, "/films/report.pdf.db"},        // another extension is part of the name
      {"/films/v1.2", {"pdf"}, "/films/v1.2.pdf"},
      {"/films/Pilot (Copy)", {"db"}, "/films/Pilot (Copy).db"},
      {"/films/filmdb", {"db"}, "/films/filmdb.db"},                // the stop belongs to the extension
      {"/films/Film.", {"db"}, "/films/Film.db"},                   // no doubled stop
      {"/films/.db", {"db"}, "/films/.db"},
      {"/films.db/Summer", {"db"}, "/films.db/Summer.db"},          // only the file name is looked at
      {"Summer", {"db"}, "Summer.db"},
      {"/films/x.tar", {"tar.gz"}, "/films/x.tar.tar.gz"},
      {"/films/x.TAR.gz", {"tar.gz"}, "/films/x.TAR.gz"},
      {"/films/Straße", {"pdf"}, "/films/Straße.pdf"},
      // Without exactly one extension there is nothing to add.
      {"/films/Summer Film", {}, "/films/Summer Film"},
      {"/films/Summer Film", {"db", "sqlite"}, "/films/Summer Film"},
      {"/films/Summer Film", {""}, "/films/Summer Film"},
      {"", {"db"}, ""},
      {"/films/", {"db"}, "/films/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_with_filter_extension(c.chosen, c.extensions), c.expected) << c.chosen;
  }
}

// The browser's prompt stands for the save dialog: it completes the name and asks before a file
// (not a folder) is replaced, as the desktop dialog does.
TEST(DialogPaths, SaveTargetSaysWhetherSavingReplacesAFile) {
  const testing::TempDir dir;
  std::ofstream(dir.file("report.pdf")) << "%PDF";
  std::filesystem::create_directory(dir.file("folder.pdf"));
  std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling.pdf"));
  struct Case {
    std::string typed;
    std::string path;
    bool replaces;
  };
  for (const Case& c : std::vector<Case>{
           {dir.file("report"), dir.file("report.pdf"), true},
           {dir.file("report.pdf"), dir.file("report.pdf"), true},
           {dir.file("fresh"), dir.file("fresh.pdf"), false},
           {dir.file("folder"), dir.file("folder.pdf"), false},
           {dir.file("dangling"), dir.file("dangling.pdf"), true},
           {dir.file("missing/report"), dir.file("missing/report.pdf"), false},
       }) {
    const SaveTarget target = save_target(c.typed, {"pdf"});
    EXPECT_EQ(target.path, c.path) << c.typed;
    EXPECT_EQ(target.replaces, c.replaces) << c.typed;
  }
}

// A name typed without a folder into the prompt goes where the prompt proposed, not wherever the
// server happens to run; without a proposed folder it stays relative, for the command to refuse.
TEST(SaveTarget, ANameWithoutAFolderGoesIntoTheProposedFolder) {
  const testing::TempDir dir;
  std::ofstream(dir.file("report.pdf")) << "%PDF";
  const std::string folder = dir.path().string();
  struct Case {
    std::string typed;
    std::string proposed_folder;
    std::string path;
    bool replaces;
  };
  for (const Case& c : std::vector<Case>{
           {"report", folder, dir.file("report.pdf"), true},
           {"list.pdf", folder, dir.file("list.pdf"), false},
           {"sub/../list", folder, dir.file("list.pdf"), false},
           {dir.file("other.pdf"), "/elsewhere", dir.file("other.pdf"), false},
           {"list.pdf", "", "list.pdf", false},
           {"list.pdf", "relative/folder", "list.pdf", false},
       }) {
    const SaveTarget target = save_target(c.typed, {"pdf"}, c.proposed_folder);
    EXPECT_EQ(target.path, c.path) << c.typed << " in " << c.proposed_folder;
    EXPECT_EQ(target.replaces, c.replaces) << c.typed;
  }
}

}  // namespace
}  // namespace quillory::bridge
