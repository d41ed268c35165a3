// Per-project settings stored as one JSON text in the project file.
#include "test_support.h"

#include "commands/project_settings.h"
#include "db.h"

namespace quillory::testing {
namespace {

// The helpers reach the stored text through a connection of their own, past the commands, so a
// test can plant texts that no command would write and see what a command really stored.
class ProjectSettingsTest : public CoreTest {
 protected:
  void store(const std::string& path, const std::string& text) {
    auto conn = Connection::open_plain(path);
    // The row must already exist, since an UPDATE that matches nothing also succeeds.
    ASSERT_TRUE(conn->execute("UPDATE project_settings SET settings_json = ?1 WHERE id = 1", text).ok());
  }
  std::string stored(const std::string& path) {
    auto conn = Connection::open_plain(path);
    return *conn->query_value<std::string>("SELECT settings_json FROM project_settings WHERE id = 1");
  }
};

// Compared as text, so the order of the keys and the lack of spaces are part of what is checked.
constexpr const char* kDefaults =
    R"({"hidden_scene_columns":[],"split_character_columns":true,"continuity_print_mode":"both","costume_sheet_print_mode":"both"})";

TEST_F(ProjectSettingsTest, NewProjectHasDefaults) {
  const auto path = create_project();
  EXPECT_EQ(call("get_project_settings").json, kDefaults);
  // The file holds an empty object; the defaults are filled in on reading and are not written at
  // creation.
  EXPECT_EQ(stored(path), "{}");
}

TEST_F(ProjectSettingsTest, SetStoresCompactJsonInKeyOrder) {
  const auto path = create_project();
  // The fields are given in another order than the expected text, so the stored order has to come
  // from the command.
  EXPECT_EQ(ok("set_project_settings",
               {{"settings",
                 {{"costume_sheet_print_mode", "both"},
                  {"continuity_print_mode", "notes"},
                  {"split_character_columns", false},
                  {"hidden_scene_columns", {"synopsis", "extras"}}}}}),
            nullptr);
  const std::string expected =
      R"({"hidden_scene_columns":["synopsis","extras"],"split_character_columns":false,"continuity_print_mode":"notes","costume_sheet_print_mode":"both"})";
  EXPECT_EQ(stored(path), expected);
  EXPECT_EQ(call("get_project_settings").json, expected);
}

TEST_F(ProjectSettingsTest, LeftOutFieldsAreStoredWithTheirDefaults) {
  create_project();
  ok("set_project_settings", {{"settings", {{"split_character_columns", false}, {"continuity_print_mode", "x"}}}});
  // A write replaces the whole record and does not merge: the false from the first call is back to
  // true after this one.
  ok("set_project_settings", {{"settings", {{"costume_sheet_print_mode", "notes"}}}});
  auto s = ok("get_project_settings");
  EXPECT_EQ(s["split_character_columns"], true);
  EXPECT_EQ(s["continuity_print_mode"], "both");
  EXPECT_EQ(s["costume_sheet_print_mode"], "notes");
}

TEST_F(ProjectSettingsTest, StoredTextsThatDoNotReadGiveDefaults) {
  struct Case {
    std::string text;
    std::string read_as;
  };
  // One bad field spoils the whole text: the first case loses its valid column list too. Missing
  // fields just get defaults, but null or a repeated key counts as bad. An array is read by
  // position, so [["a"],false] fills the first two fields.
  const std::vector<Case> cases = {
      {R"({"hidden_scene_columns":["synopsis"],"split_character_columns":"no"})", kDefaults},
      {R"({"costume_sheet_print_mode":"notes"})",
       R"({"hidden_scene_columns":[],"split_character_columns":true,"continuity_print_mode":"both","costume_sheet_print_mode":"notes"})"},
      {R"({"continuity_print_mode":null})", kDefaults},
      {R"({"continuity_print_mode":"notes","continuity_print_mode":"both"})", kDefaults},
      {R"(not json)", kDefaults},
      {R"([["a"],false])",
       R"({"hidden_scene_columns":["a"],"split_character_columns":false,"continuity_print_mode":"both","costume_sheet_print_mode":"both"})"},
      {R"({"hidden_scene_columns":[1]})", kDefaults},
  };
  const auto path = create_project();
  // All cases share one project; each store overwrites the text of the case before.
  for (const auto& c : cases) {
    store(path, c.text);
    EXPECT_EQ(call("get_project_settings").json, c.read_as) << c.text;
    EXPECT_EQ(stored(path), c.text) << "reading never rewrites the row";
  }
}

TEST_F(ProjectSettingsTest, MissingRowFailsToReadAndIsCreatedByWrite) {
  const auto path = create_project();
  {
    auto conn = Connection::open_plain(path);
    ASSERT_TRUE(conn->execute("DELETE FROM project_settings").ok());
  }
  EXPECT_EQ(err("get_project_settings"), "Database error: Query returned no rows");
  // The write has to insert the row here, as there is none left to update. An empty settings
  // object then reads back as all defaults.
  ok("set_project_settings", {{"settings", Json::object()}});
  EXPECT_EQ(call("get_project_settings").json, kDefaults);
}

TEST_F(ProjectSettingsTest, NeedAnOpenProject) {
  EXPECT_EQ(err("get_project_settings"), "No project open");
  EXPECT_EQ(err("set_project_settings", {{"settings", Json::object()}}), "No project open");
}

TEST_F(ProjectSettingsTest, InvalidArgumentIsRefused) {
  create_project();
  const auto e = err("set_project_settings", {{"settings", {{"split_character_columns", "yes"}}}}).get<std::string>();
  EXPECT_NE(e.find("invalid type: string \"yes\", expected a boolean"), std::string::npos) << e;
  // The refused call must not have stored anything, so the defaults are still read.
  EXPECT_EQ(call("get_project_settings").json, kDefaults);
}

}  // namespace
}  // namespace quillory::testing
