// Costume commands through the dispatcher: the wardrobe, its owner rule, one costume per character
// and scene, notes and visibility of an assignment, and the cascades that end assignments.
#include <string>
#include <vector>

#include "db.h"
#include "test_support.h"

namespace quillory::testing {
namespace {

// These refusals are objects with a code and a message, unlike the plain "Not found" string that
// the other failures below return.
const Json kImmutable = {{"code", "costume_character_immutable"},
                         {"message", "A costume's character cannot be changed after creation"}};
const Json kCostumeMissing = {{"code", "costume_not_found"}, {"message", "Costume does not exist"}};
const Json kNotInScene = {{"code", "costume_character_not_in_scene"},
                          {"message", "Cannot assign costume: its character is not in this scene"}};

// Each test starts with a fresh project holding one principal, Lead, and one scene that Lead is
// not yet assigned to. A test that needs a costume worn must assign the character first, because
// wearing requires an appearance in the scene.
class CostumesTest : public CoreTest {
 protected:
  void SetUp() override {
    file_.emplace(create_project());
    lead_ = add_character("Lead");
    scene_ = file().scene("1", 10);
  }

  // The role number is JSON null unless given, which matters for the cast order test.
  Id add_character(const std::string& name, const std::string& type = "principal", const Json& role = nullptr) {
    return ok("upsert_character",
              {{"input", {{"character_name", name}, {"character_type", type}, {"role_number", role}}}})["id"]
        .get<Id>();
  }
  Json upsert(const Json& input) { return ok("upsert_costume", {{"input", input}}); }
  Id costume(Id character, const std::string& name) {
    return upsert({{"character_id", character}, {"name", name}})["id"].get<Id>();
  }
  void assign(Id scene, Id character) {
    ok("assign_character_to_scene", {{"sceneId", scene}, {"characterId", character}});
  }
  // Hands back the reply unchecked: null on success, or the error value. One helper thus serves
  // tests of both outcomes, and a caller that cares about the result must compare it.
  Json wear(Id scene, Id costume) { return call_json("set_scene_character_costume", scene, costume); }
  Json call_json(const char* command, Id scene, Id costume) {
    const Reply r = call(command, {{"sceneId", scene}, {"costumeId", costume}});
    return Json::parse(r.json);
  }
  // Lists the costume assignments of one character across scenes, so an empty array means that
  // nothing is worn anywhere.
  Json plan(Id character) { return ok("list_character_scene_costumes", {{"characterId", character}}); }

  ProjectFile& file() { return *file_; }
  std::optional<ProjectFile> file_;
  Id lead_ = 0;
  Id scene_ = 0;
};

std::vector<std::string> costume_names(const Json& costumes) {
  std::vector<std::string> out;
  for (const Json& c : costumes) out.push_back(c["name"].get<std::string>());
  return out;
}

TEST_F(CostumesTest, WardrobeIsOrderedByNameIgnoringCaseThenCreation) {
  // Byte order would put "Coat" before "apron" and "A" before "a" whatever their creation order.
  for (const char* name : {"b", "Coat", "a", "apron", "A"}) costume(lead_, name);
  // Another character's costume named "0" would sort first, so it would show at once if the list
  // were not limited to its owner.
  costume(add_character("Other"), "0");
  EXPECT_EQ(costume_names(ok("list_character_costumes", {{"characterId", lead_}})),
            (std::vector<std::string>{"a", "A", "apron", "b", "Coat"}));
  // An unknown character gives an empty list, not an error.
  EXPECT_EQ(ok("list_character_costumes", {{"characterId", lead_ + 100}}), Json::array());
}

TEST_F(CostumesTest, UpsertCreatesAndUpdatesWithinTheOwner) {
  const Json created = upsert({{"character_id", lead_}, {"name", " Coat "}, {"description", "wool"}, {"notes", "x"}});
  EXPECT_EQ(created["name"], " Coat ") << "names are stored unchanged";
  EXPECT_EQ(created["description"], "wool");
  // A timestamp such as "2000-01-01 12:00:00" has 19 characters: ten for the date, a space and
  // eight for the time.
  EXPECT_EQ(created["created_at"].get<std::string>().size(), 19u);

  // Passing an id turns the same command into an update. It replaces the whole record, so a caller
  // must send the description and notes again to keep them, while the creation time stays.
  const Json updated = upsert({{"id", created["id"]}, {"character_id", lead_}, {"name", "Long coat"}});
  EXPECT_EQ(updated["name"], "Long coat");
  EXPECT_EQ(updated["description"], nullptr) << "absent fields clear their column";
  EXPECT_EQ(updated["notes"], nullptr);
  EXPECT_EQ(updated["created_at"], created["created_at"]);
  // A single entry equal to the reply shows that the update changed the row and didn't add a
  // second one.
  EXPECT_EQ(ok("list_character_costumes", {{"characterId", lead_}}), Json::array({updated}));

  costume(lead_, "Long coat");  // duplicate names are allowed
  EXPECT_EQ(ok("list_character_costumes", {{"characterId", lead_}}).size(), 2u);
}

TEST_F(CostumesTest, UpsertRefusals) {
  const Id other = add_character("Other");
  const Json coat = upsert({{"character_id", lead_}, {"name", "Coat"}});
  const Id id = coat["id"].get<Id>();

  EXPECT_EQ(err("upsert_costume", {{"input", {{"id", id}, {"character_id", other}, {"name", "Stolen"}}}}),
            kImmutable);
  // Coat is the one costume in the project, so the next id is free. An upsert with an unknown id
  // is refused and doesn't create that costume.
  EXPECT_EQ(err("upsert_costume", {{"input", {{"id", id + 1}, {"character_id", lead_}, {"name", "Ghost"}}}}),
            "Not found");
  EXPECT_EQ(err("upsert_costume", {{"input", {{"character_id", other + 1}, {"name", "Orphan"}}}}), "Not found");

  // After three refusals the wardrobe still holds the unchanged Coat, and the table count shows
  // that no row was added under another owner.
  EXPECT_EQ(ok("list_character_costumes", {{"characterId", lead_}}), Json::array({coat}));
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM costume"), 1);
}

TEST_F(CostumesTest, WearingNeedsAKnownCostumeAndAnAppearance) {
  const Id coat = costume(lead_, "Coat");
  // Lead isn't in the scene either at this point, so this also fixes which error wins: the missing
  // costume is reported before the missing appearance.
  EXPECT_EQ(wear(scene_, coat + 1), kCostumeMissing);
  EXPECT_EQ(wear(scene_, coat), kNotInScene);
  EXPECT_EQ(wear(scene_ + 1, coat), kNotInScene) << "an unknown scene fails the same foreign key";
  EXPECT_EQ(plan(lead_), Json::array());

  assign(scene_, lead_);
  EXPECT_EQ(wear(scene_, coat), nullptr);
  // Comparing the whole array fixes the defaults of a new assignment: no notes, and shown in the
  // costume sheet.
  EXPECT_EQ(plan(lead_), Json::parse(R"([{"scene_id":)" + std::to_string(scene_) + R"(,"character_id":)" +
                                     std::to_string(lead_) + R"(,"costume_id":)" + std::to_string(coat) +
                                     R"(,"notes":null,"show_in_costume_sheet":true}])"));
}

TEST_F(CostumesTest, AnotherCostumeReplacesTheFirstKeepingNotesAndVisibility) {
  const Id coat = costume(lead_, "Coat");
  const Id cape = costume(lead_, "Cape");
  assign(scene_, lead_);
  // Notes and visibility are both moved away from their defaults here, so a replacement that
  // deleted the row and inserted a new one without copying them would be noticed.
  wear(scene_, coat);
  ok("update_costume_assignment", {{"sceneId", scene_}, {"costumeId", coat}, {"notes", "torn sleeve"}});
  ok("set_costume_assignment_visibility", {{"sceneId", scene_}, {"costumeId", coat}, {"showInCostumeSheet", false}});

  // Wearing the cape changes the costume of the existing assignment, which belongs to the scene
  // and character. The scene therefore doesn't end up with two costumes for Lead.
  EXPECT_EQ(wear(scene_, cape), nullptr);
  const Json assignments = plan(lead_);
  ASSERT_EQ(assignments.size(), 1u) << "one costume per character and scene";
  EXPECT_EQ(assignments[0]["costume_id"], cape);
  EXPECT_EQ(assignments[0]["notes"], "torn sleeve");
  EXPECT_EQ(assignments[0]["show_in_costume_sheet"], false);
  // Edits name the scene and the costume, so the old costume id no longer finds the assignment
  // although the notes live on under the cape.
  EXPECT_EQ(err("update_costume_assignment", {{"sceneId", scene_}, {"costumeId", coat}, {"notes", "x"}}), "Not found")
      << "the first costume is no longer worn there";
}

TEST_F(CostumesTest, AssignmentEditsNeedAnAssignment) {
  const Id coat = costume(lead_, "Coat");
  assign(scene_, lead_);
  struct Case {
    const char* command;
    Json args;
  };
  // The same two edits are run before and after the costume is worn, so the assignment is the one
  // thing that differs between "Not found" and success.
  const std::vector<Case> edits = {
      {"update_costume_assignment", {{"sceneId", scene_}, {"costumeId", coat}, {"notes", "x"}}},
      {"set_costume_assignment_visibility", {{"sceneId", scene_}, {"costumeId", coat}, {"showInCostumeSheet", true}}},
  };
  for (const Case& edit : edits) {
    SCOPED_TRACE(edit.command);
    EXPECT_EQ(err(edit.command, edit.args), "Not found");
  }
  EXPECT_EQ(call_json("remove_costume_from_scene", scene_, coat), nullptr) << "removing what is not worn succeeds";
  // Neither the failed edits nor the removal may create an assignment as a side effect.
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character_costume"), 0);

  wear(scene_, coat);
  // The second call in each pair writes a value that is already stored. It must succeed, so "Not
  // found" has to mean a missing assignment and not an unchanged one.
  for (const Case& edit : edits) {
    SCOPED_TRACE(edit.command);
    EXPECT_EQ(ok(edit.command, edit.args), nullptr) << "setting the stored value again still succeeds";
    EXPECT_EQ(ok(edit.command, edit.args), nullptr);
  }
  EXPECT_EQ(plan(lead_)[0]["notes"], "x");
  ok("update_costume_assignment", {{"sceneId", scene_}, {"costumeId", coat}});
  EXPECT_EQ(plan(lead_)[0]["notes"], nullptr) << "absent notes clear them";

  // Removal ends just the link between scene and costume; the two checks that follow look at both
  // of its ends.
  EXPECT_EQ(call_json("remove_costume_from_scene", scene_, coat), nullptr);
  EXPECT_EQ(plan(lead_), Json::array());
  EXPECT_EQ(ok("list_scene_characters", {{"sceneId", scene_}}).size(), 1u) << "the appearance stays";
  EXPECT_EQ(ok("list_character_costumes", {{"characterId", lead_}}).size(), 1u) << "the costume stays";
}

TEST_F(CostumesTest, DeletingACostumeEndsItsAssignmentsEverywhere) {
  const Id second = file().scene("2", 20);
  const Id coat = costume(lead_, "Coat");
  const Id cape = costume(lead_, "Cape");
  const Id third = file().scene("3", 30);
  // Lead appears in three scenes and wears the coat in two of them, so the delete must end two
  // assignments and leave the cape's alone.
  for (Id s : {scene_, second, third}) assign(s, lead_);
  wear(scene_, coat);
  wear(second, coat);
  wear(third, cape);

  EXPECT_EQ(ok("delete_costume", {{"id", coat}}), nullptr);
  EXPECT_EQ(err("delete_costume", {{"id", coat}}), "Not found");

  const Json assignments = plan(lead_);
  ASSERT_EQ(assignments.size(), 1u);
  EXPECT_EQ(assignments[0]["costume_id"], cape);
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character"), 3) << "the scenes keep the character";
}

TEST_F(CostumesTest, EndingTheAppearanceOrTheSceneEndsTheAssignment) {
  const Id second = file().scene("2", 20);
  const Id coat = costume(lead_, "Coat");
  for (Id s : {scene_, second}) {
    assign(s, lead_);
    wear(s, coat);
  }

  // Removing the appearance takes the costume assignment with it. Assigning Lead again makes a new
  // appearance, and the old costume must not come back with it, so the one entry left is for the
  // second scene.
  ok("remove_character_from_scene", {{"sceneId", scene_}, {"characterId", lead_}});
  assign(scene_, lead_);
  ASSERT_EQ(plan(lead_).size(), 1u) << "assigned again, the character wears nothing there";
  EXPECT_EQ(plan(lead_)[0]["scene_id"], second);

  // The scene is deleted with plain SQL, so the cascade has to come from the foreign keys and not
  // from command code. One appearance remains, the one assigned again in the first scene.
  ASSERT_TRUE(file().conn().execute("DELETE FROM scene WHERE id = ?1", second).ok());
  EXPECT_EQ(plan(lead_), Json::array());
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character"), 1);
  EXPECT_EQ(ok("list_character_costumes", {{"characterId", lead_}}).size(), 1u);
}

TEST_F(CostumesTest, SceneCostumesComeInCastOrderThenCostumeName) {
  // Crowd has the lowest role number but is an extra, so sorting by role number alone would put it
  // first.
  const Id crowd = add_character("Crowd", "extra", "1");
  const Id hero = add_character("Hero", "principal", nullptr);
  const Id ace = add_character("Ace", "principal", "2");
  for (Id c : {crowd, hero, ace, lead_}) assign(scene_, c);
  const Json hero_cape = upsert({{"character_id", hero}, {"name", "Cape"}});
  wear(scene_, hero_cape["id"].get<Id>());
  wear(scene_, costume(crowd, "Rags"));
  wear(scene_, costume(ace, "Suit"));
  ok("set_costume_assignment_visibility",
     {{"sceneId", scene_}, {"costumeId", hero_cape["id"]}, {"showInCostumeSheet", false}});

  const Json worn = ok("list_scene_costumes", {{"sceneId", scene_}});
  std::vector<std::string> order;
  for (const Json& w : worn) order.push_back(w["character"]["character_name"].get<std::string>() + ":" +
                                             w["costume"]["name"].get<std::string>());
  // Principals precede extras. Among the principals, Ace with role number 2 comes before Hero, who
  // has none. Lead is in the scene but wears nothing and so is missing from the list.
  EXPECT_EQ(order, (std::vector<std::string>{"Ace:Suit", "Hero:Cape", "Crowd:Rags"}));
  // The nested costume is the same full object that the upsert returned.
  EXPECT_EQ(worn[1]["costume"], hero_cape);
  EXPECT_EQ(worn[1]["character"]["id"], hero);
  EXPECT_EQ(worn[1]["character"].size(), 8u);
  EXPECT_EQ(worn[1]["show_in_costume_sheet"], false);
  EXPECT_EQ(worn[1]["notes"], nullptr);
  EXPECT_EQ(ok("list_scene_costumes", {{"sceneId", scene_ + 100}}), Json::array());
}

TEST_F(CostumesTest, CostumeScenesComeByStoryDayThenPosition) {
  const Id day2 = file().story_day(2);
  const Id day1 = file().story_day(1);
  // Positions are chosen to mislead: "late" is at 5, ahead of 20 and 30, and "none" is at 1. Day
  // number must decide first, then position, and a scene without a story day goes last.
  const std::vector<Id> scenes = {file().scene("late", 5, day2), file().scene("none", 1),
                                  file().scene("early-b", 30, day1), file().scene("early-a", 20, day1)};
  const Id coat = costume(lead_, "Coat");
  for (Id s : scenes) {
    assign(s, lead_);
    wear(s, coat);
  }
  ok("update_costume_assignment", {{"sceneId", scenes[0]}, {"costumeId", coat}, {"notes", "muddy"}});

  const Json worn = ok("list_costume_scenes", {{"costumeId", coat}});
  std::vector<std::string> order;
  for (const Json& w : worn) order.push_back(w["scene"]["scene_number"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"early-a", "early-b", "late", "none"}));
  // Index 2 is "late", the scene that got the notes, so this checks that they travel with the
  // right scene.
  EXPECT_EQ(worn[2]["notes"], "muddy");
  EXPECT_EQ(worn[2]["show_in_costume_sheet"], true);
  EXPECT_EQ(worn[2]["scene"].size(), 17u);
  EXPECT_EQ(ok("list_costume_scenes", {{"costumeId", coat + 1}}), Json::array());
}

}  // namespace
}  // namespace quillory::testing
