#include "dialog_paths.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillory::bridge
