// Story-day commands through the dispatcher: upsert answers, numbering, deletion and reordering.
#include <algorithm>
#include <vector>

#include "test_support.h"

namespace quillory::testing {
namespace {

// The base class builds the Core first, then this constructor opens a project in it, so every test
// here starts with an open project that has no days.
class StoryDays : public CoreTest {
 protected:
  StoryDays() { create_project(); }

  // The command expects its fields nested under "input"; since this goes through ok(), an error
  // answer fails the test, and tests of refused upserts call err() directly.
  Json upsert(Json input) { return ok("upsert_story_day", {{"input", std::move(input)}}); }
  Id day(std::int64_t number) { return upsert({{"day_number", number}})["id"].get<Id>(); }

  // Keeps the order in which the command answers, so comparing the result checks the sorting as
  // well as the rows.
  std::vector<std::pair<Id, std::int64_t>> listed() {
    std::vector<std::pair<Id, std::int64_t>> out;
    for (const auto& d : ok("list_story_days")) out.emplace_back(d["id"].get<Id>(), d["day_number"].get<std::int64_t>());
    return out;
  }
};

TEST_F(StoryDays, EmptyProjectListsNoDays) { EXPECT_EQ(ok("list_story_days"), Json::array()); }

TEST_F(StoryDays, CreateAnswersTheInputWithItsNewId) {
  // The empty title and the padded date must come back untouched, neither trimmed nor turned into
  // null, while the omitted notes come back as null.
  const Json created = upsert({{"day_number", 2}, {"title", ""}, {"date", " Mon Jan 5 "}});
  // The id is copied from the answer because the test does not fix its value; the other fields are
  // compared with what was sent.
  EXPECT_EQ(created, Json({{"id", created["id"]}, {"day_number", 2}, {"title", ""}, {"date", " Mon Jan 5 "},
                           {"notes", nullptr}}));
  EXPECT_EQ(ok("list_story_days"), Json::array({created}));
}

TEST_F(StoryDays, UpdateOverwritesEveryField) {
  const Id id = upsert({{"day_number", 1}, {"title", "Start"}, {"notes", "n"}})["id"].get<Id>();
  // An explicit null clears a stored value: notes goes from "n" to null.
  const Json input = {{"id", id}, {"day_number", 4}, {"title", "Later"}, {"date", nullptr}, {"notes", nullptr}};
  EXPECT_EQ(upsert(input), input);
  EXPECT_EQ(ok("list_story_days"), Json::array({input}));
}

// An edit of a day that is gone must not pass for saved: the form that sent it would close and
// the typed title vanish.
TEST_F(StoryDays, UpdateOfUnknownIdIsNotFoundAndStoresNothing) {
  // The project's only day is this one, so kept + 100 matches no row.
  const Id kept = day(1);
  EXPECT_EQ(err("upsert_story_day", {{"input", {{"id", kept + 100}, {"day_number", 3}, {"title", "Ghost"}}}}), "Not found");
  // The second case uses an id that did exist. With that day deleted, the empty list at the end
  // shows that neither refused upsert inserted a row.
  ok("delete_story_day", {{"id", kept}});
  EXPECT_EQ(err("upsert_story_day", {{"input", {{"id", kept}, {"day_number", 1}, {"title", "Deleted meanwhile"}}}}),
            "Not found");
  EXPECT_EQ(ok("list_story_days"), Json::array());
}

TEST_F(StoryDays, ListIsByDayNumberAndNumbersMayRepeat) {
  const Id five = day(5);
  const Id three_a = day(3);
  const Id one = day(1);
  const Id three_b = day(3);
  const auto list = listed();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], std::make_pair(one, std::int64_t{1}));
  EXPECT_EQ(list[1].second, 3);
  EXPECT_EQ(list[2].second, 3);
  // The order of two days that share number 3 is left open, so either one may come first.
  EXPECT_TRUE((list[1].first == three_a && list[2].first == three_b) ||
              (list[1].first == three_b && list[2].first == three_a));
  EXPECT_EQ(list[3], std::make_pair(five, std::int64_t{5}));
}

TEST_F(StoryDays, DeleteUnassignsItsScenes) {
  const Id doomed = day(1);
  const Id other = day(2);
  std::vector<Id> scenes;
  // scenes[0] and scenes[1] go to the doomed day and scenes[2] to the other, which lets the checks
  // tell unassigned scenes from untouched ones.
  for (Id story_day : {doomed, doomed, other}) {
    const Id scene = ok("insert_scene_after")["id"].get<Id>();
    ok("assign_scene_to_story_day", {{"sceneId", scene}, {"storyDayId", story_day}});
    scenes.push_back(scene);
  }
  EXPECT_TRUE(ok("delete_story_day", {{"id", doomed}}).is_null());
  EXPECT_EQ(listed(), (std::vector<std::pair<Id, std::int64_t>>{{other, 2}}));
  EXPECT_EQ(ok("list_scenes").size(), 3u);
  EXPECT_TRUE(ok("get_scene", {{"id", scenes[0]}})["story_day_id"].is_null());
  EXPECT_TRUE(ok("get_scene", {{"id", scenes[1]}})["story_day_id"].is_null());
  EXPECT_EQ(ok("get_scene", {{"id", scenes[2]}})["story_day_id"], other);
  const Json overview = ok("get_project_overview");
  EXPECT_EQ(overview["unassigned_scenes"].size(), 2u);
  EXPECT_EQ(overview["story_days"].size(), 1u);

  // Deleting an id that has no row succeeds with null, unlike an upsert of such an id, which
  // answers "Not found".
  EXPECT_TRUE(ok("delete_story_day", {{"id", 999}}).is_null());
  EXPECT_EQ(listed().size(), 1u);
}

TEST_F(StoryDays, ReorderNumbersFromOne) {
  const Id a = day(7), b = day(8), c = day(9);
  struct Case {
    const char* name;
    std::vector<Id> ids;
    std::vector<std::pair<Id, std::int64_t>> expected;
  };
  // The cases share the same rows and run in order, each starting from the numbers the one before
  // left. In the last, 999 still uses up place 1, so b at place 2 gets number 2; c and a are not
  // listed and keep 1 and 2, which leaves a and b both on 2.
  const std::vector<Case> cases = {
      {"permutation", {c, a, b}, {{c, 1}, {a, 2}, {b, 3}}},
      {"empty list changes nothing", {}, {{c, 1}, {a, 2}, {b, 3}}},
      {"unknown ids are skipped, the rest keep their numbers", {999, b}, {{c, 1}, {b, 2}, {a, 2}}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    EXPECT_TRUE(ok("reorder_story_days", {{"ids", cs.ids}}).is_null());
    auto list = listed();
    // Makes the order of equal numbers definite: the larger id goes first, so b, created after a,
    // precedes it as the last case expects.
    std::sort(list.begin(), list.end(), [](const auto& l, const auto& r) {
      return l.second != r.second ? l.second < r.second : l.first > r.first;
    });
    EXPECT_EQ(list, cs.expected);
  }
}

TEST_F(StoryDays, FailedReorderRollsBackEveryRow) {
  const Id a = day(1), b = day(2);
  {
    // The inner block gives the guard back before the reorder command is called.
    auto guard = core_.db().lock();
    ASSERT_TRUE(guard.ok());
    // The trigger refuses updates of a only, so the renumbering of b can go through.
    ASSERT_TRUE(guard.value()
                    .conn()
                    .execute_script("CREATE TRIGGER no_renumber BEFORE UPDATE ON story_day WHEN NEW.id = " +
                                    std::to_string(a) + " BEGIN SELECT RAISE(ABORT, 'renumber refused'); END")
                    .ok());
  }
  // With ids {b, a}, b is due number 1 and a number 2. The refusal comes at a, so b still having 2
  // afterwards shows that its change was undone too.
  EXPECT_EQ(err("reorder_story_days", {{"ids", {b, a}}}), "Database error: renumber refused");
  EXPECT_EQ(listed(), (std::vector<std::pair<Id, std::int64_t>>{{a, 1}, {b, 2}}));
}

TEST_F(StoryDays, NoProjectOpen) {
  // The arguments below are well formed, so the closed project is what each command reports.
  ok("close_project");
  EXPECT_EQ(err("list_story_days"), "No project open");
  EXPECT_EQ(err("upsert_story_day", {{"input", {{"day_number", 1}}}}), "No project open");
  EXPECT_EQ(err("delete_story_day", {{"id", 1}}), "No project open");
  EXPECT_EQ(err("reorder_story_days", {{"ids", Json::array()}}), "No project open");
}

}  // namespace
}  // namespace quillory::testing
