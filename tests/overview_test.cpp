// The project overview: story days in order with their scenes and each scene's characters.
#include "test_support.h"

#include "db.h"

namespace quillory::testing {
namespace {

// Plants rows with plain SQL and checks how get_project_overview groups and orders them. Going
// through exec lets a test choose ids, positions and types that disagree with the expected order,
// so that sorting by the wrong column shows. The two static helpers reduce the nested reply to
// lists of names or scene numbers, keeping its order.
class Overview : public CoreTest {
 protected:
  void SetUp() override { path_ = create_project(); }
  static std::vector<std::string> names(const Json& characters) {
    std::vector<std::string> out;
    for (const auto& c : characters) out.push_back(c["character_name"]);
    return out;
  }
  // An entry of a scene list wraps the record under "scene", beside its "characters", so the
  // number lies one level deeper than in the scene's own JSON.
  static std::vector<std::string> numbers(const Json& scenes) {
    std::vector<std::string> out;
    for (const auto& s : scenes) out.push_back(s["scene"]["scene_number"]);
    return out;
  }
  std::string path_;
};

using Strings = std::vector<std::string>;

TEST_F(Overview, EmptyProject) {
  // The raw reply text is compared, which pins the key order and shows that empty lists are [] and
  // not null.
  EXPECT_EQ(call("get_project_overview").json, R"({"story_days":[],"unassigned_scenes":[]})");
}

TEST_F(Overview, GroupsScenesByDayInPositionOrder) {
  // Monday has the higher id but the lower day number, and the scenes are inserted out of position
  // order, so an order by id would fail.
  exec(R"(
    INSERT INTO story_day (id, day_number, title) VALUES (1, 2, 'Tuesday'), (2, 1, 'Monday'), (3, 3, 'Empty');
    INSERT INTO scene (id, scene_number, story_day_id, position) VALUES
      (1, '3', 1, 30), (2, '1', 1, 10), (3, '2', 1, 20), (4, 'M1', 2, 5), (5, 'U2', NULL, 50), (6, 'U1', NULL, 40);
  )");
  const auto o = ok("get_project_overview");
  ASSERT_EQ(o["story_days"].size(), 3u);
  EXPECT_EQ(o["story_days"][0]["story_day"]["title"], "Monday");
  EXPECT_EQ(numbers(o["story_days"][0]["scenes"]), (Strings{"M1"}));
  // These scenes were inserted as 3, 1, 2 at positions 30, 10 and 20.
  EXPECT_EQ(numbers(o["story_days"][1]["scenes"]), (Strings{"1", "2", "3"}));
  // A day without scenes is still listed, with an empty list.
  EXPECT_EQ(o["story_days"][2]["scenes"], Json::array());
  // Scenes without a day are ordered by position too: U1 at 40 before U2 at 50.
  EXPECT_EQ(numbers(o["unassigned_scenes"]), (Strings{"U1", "U2"}));
  EXPECT_EQ(o["unassigned_scenes"][0]["characters"], Json::array());
  // The scene inside the overview carries the same 17 keys as a scene written on its own.
  EXPECT_EQ(o["story_days"][0]["scenes"][0]["scene"].size(), 17u);
}

TEST_F(Overview, CharactersByTypeThenSortPosition) {
  // Role numbers run against the expected order: Cat has 99 and Dan 0, and yet Cat comes first.
  exec(R"(
    INSERT INTO scene (id, scene_number, position) VALUES (1, '1', 10), (2, '2', 20);
    INSERT INTO character (id, character_name, type, sort_position, role_number) VALUES
      (1, 'Zed stunt', 'stunt', 1, '1'), (2, 'Amy extra', 'extra', 5, '2'), (3, 'Bob', 'principal', 20, '3'),
      (4, 'Cat', 'principal', 10, '99'), (5, 'Dan', 'principal', NULL, '0'), (6, 'Eve double', 'stuntdouble', 1, NULL),
      (7, 'Fay double', 'double', 1, NULL);
    INSERT INTO scene_character (scene_id, character_id) VALUES
      (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), (1, 6), (1, 7), (2, 3);
  )");
  const auto o = ok("get_project_overview");
  // The type decides first, in the order principal, extra, stunt, double, stuntdouble. That is why
  // Amy at 5 precedes Zed at 1. Within the principals Cat at 10 comes before Bob at 20, and Dan,
  // without a position, comes last.
  EXPECT_EQ(names(o["unassigned_scenes"][0]["characters"]),
            (Strings{"Cat", "Bob", "Dan", "Amy extra", "Zed stunt", "Fay double", "Eve double"}));
  // Bob is cast in both scenes and appears in each, so characters are listed per scene and not
  // once per project.
  EXPECT_EQ(names(o["unassigned_scenes"][1]["characters"]), (Strings{"Bob"}));
  // The stored column is type; the reply calls it character_type.
  EXPECT_EQ(o["unassigned_scenes"][1]["characters"][0]["character_type"], "principal");
}

TEST_F(Overview, DeletedStoryDayMovesItsScenesToUnassigned) {
  // The day is deleted by SQL and not by a command, so it is the schema that must release the
  // scene and keep its row.
  exec(R"(
    INSERT INTO story_day (id, day_number) VALUES (1, 1);
    INSERT INTO scene (id, scene_number, story_day_id, position) VALUES (1, '1', 1, 10);
    DELETE FROM story_day WHERE id = 1;
  )");
  const auto o = ok("get_project_overview");
  EXPECT_EQ(o["story_days"], Json::array());
  EXPECT_EQ(numbers(o["unassigned_scenes"]), (Strings{"1"}));
}

TEST_F(Overview, StoredValueOfTheWrongKindFailsWholly) {
  // SQLite keeps text that is not a number as text even in an integer column, so this insert
  // succeeds and the trouble appears on reading.
  exec("INSERT INTO scene (id, scene_number, position) VALUES (1, '1', 'ten');");
  const auto e = err("get_project_overview").get<std::string>();
  // Searching backwards from offset 0 can match only at the start, so this tests the beginning of
  // the message and leaves the rest open. The command fails as a whole instead of leaving the
  // scene out.
  EXPECT_EQ(e.rfind("Database error: Invalid column type Text", 0), 0u) << e;
}

TEST_F(Overview, NeedsAnOpenProject) {
  // The fixture has opened a project, so it has to be closed first.
  ok("close_project");
  EXPECT_EQ(err("get_project_overview"), "No project open");
}

}  // namespace
}  // namespace quillory::testing
