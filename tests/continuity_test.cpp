// One character's continuity through the dispatcher: grouping by story day, the other principals
// and other characters of each scene, and a fixed number of statements however many scenes.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "db.h"
#include "test_support.h"

namespace quillory::testing {
namespace {

// Records the statements run on the open project's connection while it lives.
class StatementLog {
 public:
  // The lock is held only while the constructor runs, because the commands being logged need the
  // same lock later. The raw handle is kept for the destructor, so the project's connection must
  // stay open as long as the log lives. SQLite is given this object's address, which is why
  // copying is deleted.
  explicit StatementLog(DbState& db) {
    auto guard = db.lock();
    handle_ = guard.value().conn().handle();
    sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementLog::on_statement, this);
  }
  // An empty mask and a null callback end the trace, so SQLite can't call into a log that is gone.
  ~StatementLog() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  const std::vector<std::string>& statements() const { return statements_; }

 private:
  // For a statement event SQLite passes the SQL as written, with its placeholders not replaced by
  // values, and a test below relies on that. The text is copied into a string because the pointer
  // belongs to SQLite.
  static int on_statement(unsigned /*event*/, void* self, void* /*stmt*/, void* sql) {
    const char* text = static_cast<const char*>(sql);
    // Trigger programs report themselves as comments; only top-level statements count.
    if (std::strncmp(text, "--", 2) != 0) static_cast<StatementLog*>(self)->statements_.emplace_back(text);
    return 0;
  }

  sqlite3* handle_ = nullptr;
  std::vector<std::string> statements_;
};

// Characters and their assignments go through dispatcher commands, while story days and scenes are
// set up directly through the project file.
class ContinuityTest : public CoreTest {
 protected:
  void SetUp() override { file_.emplace(create_project()); }

  Id add(const std::string& name, const std::string& type = "principal") {
    return ok("upsert_character", {{"input", {{"character_name", name}, {"character_type", type}}}})["id"].get<Id>();
  }
  void assign(Id scene, std::initializer_list<Id> characters) {
    for (Id c : characters) ok("assign_character_to_scene", {{"sceneId", scene}, {"characterId", c}});
  }
  Json continuity(Id character) { return ok("get_character_continuity", {{"characterId", character}}); }

  ProjectFile& file() { return *file_; }
  std::optional<ProjectFile> file_;
};

// Keeps the order of the reply, so a comparison of the joined text also checks sorting. An empty
// list gives an empty string.
std::string joined_names(const Json& characters) {
  std::string out;
  for (const Json& c : characters) out += (out.empty() ? "" : ",") + c["character_name"].get<std::string>();
  return out;
}

std::string scene_line(const Json& s) {
  return s["scene"]["scene_number"].get<std::string>() + "(" + joined_names(s["co_principals"]) + "|" +
         joined_names(s["co_extras"]) + ")";
}

// The continuity as one line: each group as "day number[scenes]", then "-[unassigned scenes]",
// each scene with its co-principals and co-extras.
std::string outline(const Json& c) {
  // A space follows each scene, the last one included, so a filled group ends in " ]" and an empty
  // one reads "[]".
  std::string out;
  for (const Json& day : c["story_days"]) {
    out += std::to_string(day["story_day"]["day_number"].get<std::int64_t>()) + "[";
    for (const Json& s : day["scenes"]) out += scene_line(s) + " ";
    out += "] ";
  }
  out += "-[";
  for (const Json& s : c["unassigned_scenes"]) out += scene_line(s) + " ";
  return out + "]";
}

TEST_F(ContinuityTest, GroupsScenesByStoryDayWithTheirOtherCharacters) {
  // Day 5 is created before day 3, so ordering the groups by id instead of day number would fail
  // the test.
  const Id day5 = file().story_day(5, "Wedding");
  const Id day3 = file().story_day(3);
  const Id s1 = file().scene("1", 10, day3);
  const Id s2 = file().scene("2", 20, day5);
  const Id s3 = file().scene("3", 30, day3);
  const Id s4 = file().scene("4", 40);
  const Id s5 = file().scene("5", 5);
  file().scene("6", 60, day3);  // without the character

  const Id unplaced = add("Unplaced");  // its position is cleared below: it must come last
  const Id hero = add("Hero");
  const Id villain = add("Villain");
  const Id twin = add("Twin", "stuntdouble");
  const Id crowd = add("Crowd", "extra");
  const Id faller = add("Faller", "stunt");
  ASSERT_TRUE(file().conn().execute("UPDATE character SET sort_position = NULL WHERE id = ?1", unplaced).ok());

  // The cast is assigned out of order on purpose: Twin and Crowd come before Villain, yet the
  // reply must put Villain among the principals and Crowd before Twin.
  assign(s1, {hero, twin, crowd, villain});
  assign(s2, {hero, unplaced, villain, faller});
  assign(s3, {hero});
  assign(s4, {hero, crowd});
  assign(s5, {hero});
  ok("update_actor_notes", {{"sceneId", s1}, {"characterId", hero}, {"actorNotes", "limps"}});

  const Json c = continuity(hero);
  EXPECT_EQ(c["character"]["character_name"], "Hero");
  // Day 3 holds scenes 1 and 3 at positions 10 and 30. Scene 5 precedes scene 4 because its
  // position is 5 against 40. Scene 6 is on day 3 too but is left out, as Hero isn't in it. Stunt
  // doubles, stunts and extras share the second list.
  EXPECT_EQ(outline(c), "3[1(Villain|Crowd,Twin) 3(|) ] 5[2(Villain,Unplaced|Faller) ] -[5(|) 4(|Crowd) ]");
  EXPECT_EQ(c["story_days"][1]["story_day"],
            Json::parse(R"({"id":)" + std::to_string(day5) +
                        R"(,"day_number":5,"title":"Wedding","date":null,"notes":null})"));
  EXPECT_EQ(c["story_days"][0]["scenes"][0]["actor_notes"], "limps");
  EXPECT_EQ(c["story_days"][0]["scenes"][1]["actor_notes"], nullptr);
  const Json& scene = c["story_days"][0]["scenes"][0]["scene"];
  EXPECT_EQ(scene["id"], s1);
  EXPECT_EQ(scene["story_day_id"], day3);
  EXPECT_EQ(scene["position"], 10);
  EXPECT_EQ(scene.size(), 17u);

  // Seen from an extra: it is not its own co-extra, and the principals come by sort position.
  EXPECT_EQ(outline(continuity(crowd)), "3[1(Hero,Villain|Twin) ] -[4(Hero|) ]");
}

TEST_F(ContinuityTest, ScenesOfOneKindOnlyLeaveTheOtherListEmpty) {
  const Id day = file().story_day(1);
  const Id dated = file().scene("1", 10, day);
  const Id undated = file().scene("2", 20);
  const Id lead = add("Lead");
  const Id other = add("Other");
  assign(dated, {lead});
  assign(undated, {other});

  EXPECT_EQ(outline(continuity(lead)), "1[1(|) ] -[]");
  EXPECT_EQ(outline(continuity(other)), "-[2(|) ]");
}

TEST_F(ContinuityTest, StoryDaysSharingADayNumberGroupByNeighbouringScenes) {
  const Id a = file().story_day(3, "A");
  const Id b = file().story_day(3, "B");
  const Id lead = add("Lead");
  assign(file().scene("a1", 10, a), {lead});
  assign(file().scene("b1", 20, b), {lead});
  assign(file().scene("a2", 30, a), {lead});

  // The scenes run A, B, A by position and both days have number 3, so day A is split into two
  // groups around B instead of being merged.
  const Json c = continuity(lead);
  std::vector<std::string> groups;
  for (const Json& day : c["story_days"]) {
    groups.push_back(day["story_day"]["title"].get<std::string>() + ":" + scene_line(day["scenes"][0]));
    EXPECT_EQ(day["scenes"].size(), 1u);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"A:a1(|)", "B:b1(|)", "A:a2(|)"}));
}

TEST_F(ContinuityTest, RunsAFixedNumberOfStatements) {
  const Id lead = add("Lead");
  const Id other = add("Other", "extra");
  {
    // The inner scope ends this trace before the setup below. A connection has one trace callback,
    // so a log that lived longer would switch off the next one when destroyed.
    StatementLog log(core_.db());
    EXPECT_EQ(outline(continuity(lead)), "-[]");
    EXPECT_EQ(log.statements().size(), 3u) << "no scene: the co-character statement is not run";
  }

  const Id day = file().story_day(1);
  for (int i = 0; i < 40; ++i) {
    // Even numbers get the day and odd ones none, which gives 20 scenes of either kind. The last
    // unassigned scene, at index 19, is number 39.
    const Id scene = file().scene(std::to_string(i), 10 * i, i % 2 == 0 ? OptInt(day) : std::nullopt);
    assign(scene, {lead, other});
  }
  StatementLog log(core_.db());
  const Json c = continuity(lead);
  EXPECT_EQ(c["story_days"][0]["scenes"].size(), 20u);
  EXPECT_EQ(c["unassigned_scenes"].size(), 20u);
  EXPECT_EQ(c["unassigned_scenes"][19]["co_extras"][0]["character_name"], "Other");
  // This has to stop the test on failure, since the statement at index 3 is read next.
  ASSERT_EQ(log.statements().size(), 4u);

  std::string placeholders = "?";
  // One placeholder plus 39 more makes 40, one per scene of the character. The final parameter
  // keeps the character out of its own co-character list.
  for (int i = 1; i < 40; ++i) placeholders += ",?";
  EXPECT_NE(log.statements()[3].find("IN (" + placeholders + ") AND c.id != ?"), std::string::npos)
      << log.statements()[3];
}

TEST_F(ContinuityTest, UnknownCharacterIsNotFoundBeforeAnyListIsRead) {
  StatementLog log(core_.db());
  EXPECT_EQ(err("get_character_continuity", {{"characterId", 99}}), "Not found");
  EXPECT_EQ(log.statements().size(), 1u);
}

}  // namespace
}  // namespace quillory::testing
