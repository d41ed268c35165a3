// The dispatcher: exact names, argument reading in binding order, result and error forms.
#include "test_support.h"

namespace quillory::testing {
namespace {

// Adds nothing to CoreTest; core_ is inherited, and the separate class gives these tests a suite
// name of their own.
class Dispatch : public CoreTest {};

TEST_F(Dispatch, RegistersAllCommandsOnce) {
  const auto& names = command_names();
  // The count is fixed on purpose: adding or removing a command means changing it here. Comparing
  // the set's size with the list's then catches a name registered twice, which the count alone
  // would miss.
  EXPECT_EQ(names.size(), 55u);
  std::set<std::string_view> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
}

TEST_F(Dispatch, NamesMatchExactly) {
  // Near misses: other letter case, an extra underscore, a dropped plural, a leading space and the
  // empty name. A lookup that trimmed or folded case would accept some of them.
  for (const char* name : {"Get_scene", "get_scene_", "list_scene", " get_scene", "GET_APP_SETTINGS", ""}) {
    Reply r = call(name);
    EXPECT_EQ(r.kind, Reply::Kind::UnknownCommand) << name;
    // The reply is a JSON string, so it is parsed before searching. For the empty name the search
    // succeeds trivially, and only the kind is really tested.
    EXPECT_NE(Json::parse(r.json).get<std::string>().find(name), std::string::npos) << r.json;
  }
}

struct ArgCase {
  const char* command;
  Json args;
  const char* key;
  const char* reason;  // a part of the refusal's text
};

TEST_F(Dispatch, RefusesBadArgumentsBeforeRunning) {
  // The large ids probe the edges of i64. 2^63 is one too many for i64 but fits an unsigned 64-bit
  // integer, so it is refused as an integer. 2^64 and -2^63-1 fit no 64-bit integer and arrive as
  // floating point, which changes the wording of the refusal.
  const std::vector<ArgCase> cases = {
      {"get_scene", Json::object(), "id", "missing required key id"},
      {"get_scene", {{"id", "3"}}, "id", "invalid type: string \"3\", expected i64"},
      {"get_scene", {{"id", 3.5}}, "id", "invalid type: floating point `3.5`, expected i64"},
      {"get_scene", {{"id", 3.0}}, "id", "invalid type: floating point `3.0`, expected i64"},
      {"get_scene", {{"id", nullptr}}, "id", "invalid type: null, expected i64"},
      {"get_scene", Json::parse(R"({"id": 9223372036854775808})"), "id",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"get_scene", Json::parse(R"({"id": 18446744073709551616})"), "id",
       "invalid type: floating point `18446744073709552000.0`, expected i64"},
      {"get_scene", Json::parse(R"({"id": -9223372036854775809})"), "id", "invalid type: floating point"},
      {"get_scene", Json::array({3}), "id", "missing required key id"},
      {"assign_character_to_scene", {{"scene_id", 1}, {"character_id", 2}}, "sceneId", "missing required key sceneId"},
      {"assign_character_to_scene", {{"sceneId", 1}, {"characterId", true}}, "characterId",
       "invalid type: boolean `true`, expected i64"},
      {"set_costume_assignment_visibility", {{"sceneId", 1}, {"costumeId", 2}, {"showInCostumeSheet", 1}},
       "showInCostumeSheet", "invalid type: integer `1`, expected a boolean"},
      {"set_ui_zoom", {{"zoom", "1.5"}}, "zoom", "expected f64"},
      {"create_project", Json::object(), "path", "missing required key path"},
      {"open_project", {{"path", 7}}, "path", "invalid type: integer `7`, expected a string"},
      {"reorder_scenes", {{"ids", nullptr}}, "ids", "invalid type: null, expected a sequence"},
      {"reorder_scenes", {{"ids", Json::array({1, "2"})}}, "ids", "invalid type: string \"2\", expected i64"},
      {"upsert_story_day", {{"input", Json::object()}}, "input", "missing field `day_number`"},
      {"set_project_settings", {{"settings", "x"}}, "settings", "expected struct ProjectSettings"},
  };
  for (const auto& c : cases) {
    Reply r = call(c.command, c.args);
    ASSERT_EQ(r.kind, Reply::Kind::Error) << c.command << " " << c.args.dump();
    const auto text = Json::parse(r.json).get<std::string>();
    // The backticks matter: a bare search for id would already succeed inside the word "invalid".
    EXPECT_NE(text.find("`" + std::string(c.key) + "`"), std::string::npos) << text;
    EXPECT_NE(text.find("`" + std::string(c.command) + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
  // Checked once after the whole table, so a refused set_ui_zoom that ran anyway would show up
  // here as a created data folder.
  EXPECT_FALSE(std::filesystem::exists(data_dir())) << "no refused call may write settings";
}

TEST_F(Dispatch, FirstArgumentInOrderIsReported) {
  Json e = err("create_project", Json::object());
  EXPECT_NE(e.get<std::string>().find("`path`"), std::string::npos);
  // Both paths have the wrong type and newTitle is absent, yet the refusal has to name srcPath,
  // the first one read.
  e = err("duplicate_project_file", {{"srcPath", 1}, {"dstPath", 2}});
  EXPECT_NE(e.get<std::string>().find("`srcPath`"), std::string::npos);
}

TEST_F(Dispatch, OptionalArgumentsTakeAbsentAndNullAsNone) {
  EXPECT_EQ(ok("set_ui_zoom", Json::object())["ui_zoom"], nullptr);
  EXPECT_EQ(ok("set_ui_zoom", {{"zoom", nullptr}})["ui_zoom"], nullptr);
  // Searches the raw text because parsed 1 and 1.0 compare equal; the integer argument must be
  // written back as a float.
  EXPECT_EQ(call("set_ui_zoom", {{"zoom", 1}}).json.find("\"ui_zoom\":1.0") != std::string::npos, true);
  EXPECT_EQ(ok("set_pdf_export_path", {{"path", nullptr}})["pdf_export_path"], nullptr);
}

TEST_F(Dispatch, ExtraKeysAreIgnored) {
  // Without an open project the command would fail before showing anything about the extra key.
  create_project();
  EXPECT_EQ(ok("get_project_overview", {{"unused", 1}}).dump(), R"({"story_days":[],"unassigned_scenes":[]})");
}

TEST_F(Dispatch, CommandsWithoutResultAnswerNull) {
  Reply r = call("close_project");
  EXPECT_EQ(r.kind, Reply::Kind::Ok);
  EXPECT_EQ(r.json, "null");
}

TEST_F(Dispatch, FailedCommandIsStillHandled) {
  // The name is known, so a command that fails while running answers Error and not UnknownCommand.
  Reply r = call("get_project_overview");
  EXPECT_EQ(r.kind, Reply::Kind::Error);
  EXPECT_EQ(r.json, "\"No project open\"");
}

TEST_F(Dispatch, ArgumentTextThatIsNotJsonIsRefused) {
  Reply r = core_.invoke_text("get_app_settings", "{not json");
  EXPECT_EQ(r.kind, Reply::Kind::Error);
  // With the same broken text an unknown name still gives UnknownCommand, so the name is judged
  // before the arguments are.
  r = core_.invoke_text("no_such_command", "{not json");
  EXPECT_EQ(r.kind, Reply::Kind::UnknownCommand);
}

TEST_F(Dispatch, DeeplyNestedArgumentsAreRefusedNotCrashed) {
  // A parser or reader that recursed once per bracket could exhaust the stack at this depth.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  Reply r = core_.invoke_text("get_scene", "{\"id\":" + deep + "}");
  EXPECT_EQ(r.kind, Reply::Kind::Error);
}

}  // namespace
}  // namespace quillory::testing
