// Character commands through the dispatcher: cast order, sparse positions, upsert rules, scene
// memberships with actor notes, and what deleting a character takes with it.
#include <limits>
#include <string>
#include <vector>

#include "db.h"
#include "test_support.h"

namespace quillory::testing {
namespace {

// SetUp creates a project before each test. The helpers go through the commands, while file()
// reaches the database directly, for row counts and for states that the commands refuse to store,
// such as a null or oversized sort position.
class CharactersTest : public CoreTest {
 protected:
  void SetUp() override { file_.emplace(create_project()); }

  Json upsert(const Json& input) { return ok("upsert_character", {{"input", input}}); }
  // Creates a character and returns its id for use in later commands. The default role is sent as
  // an explicit null, not left out.
  Id add(const std::string& name, const Json& role = nullptr, const std::string& type = "principal") {
    return upsert({{"character_name", name}, {"role_number", role}, {"character_type", type}})["id"].get<Id>();
  }
  // Looks the character up in the full list, so the result is what the project reads back and not
  // what a write returned. An unknown id gives null.
  Json get(Id id) {
    for (const Json& c : ok("list_all_characters")) {
      if (c["id"] == id) return c;
    }
    return nullptr;
  }
  // Sends no involvement, so the appearance is stored without one.
  void assign(Id scene, Id character) {
    ok("assign_character_to_scene", {{"sceneId", scene}, {"characterId", character}});
  }

  // Usable only once SetUp has filled the optional; dereferencing it earlier is undefined. It also
  // hides the base class function of the same name.
  ProjectFile& file() { return *file_; }
  std::optional<ProjectFile> file_;
};

// Keeps the order of the list, so one comparison checks both who is in it and in which order.
std::vector<std::string> names(const Json& characters) {
  std::vector<std::string> out;
  for (const Json& c : characters) out.push_back(c["character_name"].get<std::string>());
  return out;
}

// The role is Json so that null and an empty string stay two different inputs.
struct Cast {
  Json role;
  std::string name;
  std::string type;
};

TEST_F(CharactersTest, ListsFollowTheCastOrder) {
  struct Case {
    const char* what;
    const char* command;
    std::vector<Cast> cast;
    std::vector<std::string> expected;
  };
  // Each cast is inserted in an order other than the expected one, so insertion order cannot pass
  // for sorting. In the first case " 1" is trimmed to 1, and as text 1 < 10 < 2 gives Eve, Carl,
  // Dora; the null, empty and blank roles count as missing and follow by name. In the second, a2
  // comes first, then a3 and A3 tie and Abel precedes Bert.
  const std::vector<Case> cases = {
      {"role numbers compare as trimmed text; missing ones last, by name",
       "list_principals",
       {{"2", "Dora", "principal"}, {"10", "Carl", "principal"}, {" 1", "Eve", "principal"},
        {"", "Zed", "principal"}, {nullptr, "Anna", "principal"}, {"  ", "Bea", "principal"}},
       {"Eve", "Carl", "Dora", "Anna", "Bea", "Zed"}},
      {"role numbers differing only in ASCII case are equal; the name decides",
       "list_principals",
       {{"a3", "Bert", "principal"}, {"A3", "Abel", "principal"}, {"a2", "Zoe", "principal"}},
       {"Zoe", "Abel", "Bert"}},
      {"names compare case-insensitively",
       "list_principals",
       {{nullptr, "carl", "principal"}, {nullptr, "Alice", "principal"}, {nullptr, "bob", "principal"}},
       {"Alice", "bob", "carl"}},
      {"extras by their own type rank, then role number",
       "list_extras",
       {{"1", "Twin", "stuntdouble"}, {nullptr, "Mirror", "double"}, {"9", "Faller", "stunt"},
        {"2", "Crowd B", "extra"}, {"1", "Crowd A", "extra"}, {"1", "Lead", "principal"}},
       {"Crowd A", "Crowd B", "Faller", "Mirror", "Twin"}},
      {"all characters: principals first, then the other types in rank order",
       "list_all_characters",
       {{"1", "Twin", "stuntdouble"}, {"1", "Crowd", "extra"}, {"9", "Lead", "principal"},
        {"1", "Mirror", "double"}, {"1", "Faller", "stunt"}, {nullptr, "Hero", "principal"}},
       {"Lead", "Hero", "Crowd", "Faller", "Mirror", "Twin"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file for each case, order-0.db, order-1.db and so on, keeps one cast out of the next list.
    // file() still refers to the project from SetUp, so this loop must use commands only.
    create_project("order-" + std::to_string(n++) + ".db");
    for (const Cast& member : c.cast) add(member.name, member.role, member.type);
    EXPECT_EQ(names(ok(c.command)), c.expected);
  }
}

TEST_F(CharactersTest, EveryCharacterIsEitherPrincipalOrExtra) {
  // The type doubles as the name, so the lists show directly which types they hold. None has a
  // role number, which leaves the type rank to decide: by name alone, double would come before
  // extra.
  for (const char* type : {"principal", "extra", "stunt", "double", "stuntdouble"}) add(type, nullptr, type);
  EXPECT_EQ(names(ok("list_principals")), std::vector<std::string>{"principal"});
  EXPECT_EQ(names(ok("list_extras")), (std::vector<std::string>{"extra", "stunt", "double", "stuntdouble"}));
  EXPECT_EQ(ok("list_all_characters").size(), 5u);
}

TEST_F(CharactersTest, UpsertReturnsTheStoredRecord) {
  const Reply reply = call("upsert_character", {{"input",
                                                 {{"role_number", "1"},
                                                  {"character_name", "Ann"},
                                                  {"actor_name", "Ada Actor"},
                                                  {"character_type", "principal"},
                                                  {"notes", ""}}}});
  ASSERT_EQ(reply.kind, Reply::Kind::Ok) << reply.json;
  const Json created = Json::parse(reply.json);
  // Comparing the text and not the parsed value also fixes the order of the keys. The id is taken
  // from the reply so that its value is not pinned, the empty notes stay an empty string, and the
  // quantity defaults to 1.
  EXPECT_EQ(reply.json, R"({"id":)" + created["id"].dump() +
                            R"(,"role_number":"1","character_name":"Ann","actor_name":"Ada Actor",)"
                            R"("character_type":"principal","quantity":1,"sort_position":10,"notes":""})");
  EXPECT_EQ(get(created["id"].get<Id>()), created);
}

TEST_F(CharactersTest, NewCharactersTakeTheMaximumOfTheirTypePlusTen) {
  for (int i = 0; i < 10; ++i) add("P" + std::to_string(i));
  // Ten principals take 10, 20 and so on up to 100, so the eleventh gets 100 + 10 = 110.
  EXPECT_EQ(get(add("P9b"))["sort_position"], 110);

  // The maximum is taken within the type: the first stunt starts at 10 although the principals
  // already reach 110.
  const Json stunt = upsert({{"character_name", "Faller"}, {"character_type", "stunt"}, {"sort_position", 5}});
  EXPECT_EQ(stunt["sort_position"], 10) << "the input's position is not used on creation";

  // Characters without a position do not count towards the maximum.
  ASSERT_TRUE(file().conn().execute("UPDATE character SET sort_position = NULL WHERE type = 'principal'").ok());
  // With no position left among the principals, numbering starts over at 10; counting the old
  // maximum of 110 would give 120.
  EXPECT_EQ(get(add("Fresh"))["sort_position"], 10);
}

TEST_F(CharactersTest, UpdateKeepsThePositionUnlessOneIsGiven) {
  const Id lead = add("Lead");
  add("Second");
  const Json base = {{"id", lead}, {"character_name", "Lead"}, {"character_type", "principal"}};

  // The updates build on each other: this one stores 5, and the three after it must leave that in
  // place.
  Json with_position = base;
  with_position["sort_position"] = 5;
  EXPECT_EQ(upsert(with_position)["sort_position"], 5);
  EXPECT_EQ(upsert(base)["sort_position"], 5) << "absent keeps the stored position";
  Json null_position = base;
  null_position["sort_position"] = nullptr;
  EXPECT_EQ(upsert(null_position)["sort_position"], 5) << "null cannot clear it";

  Json retyped = base;
  retyped["character_type"] = "extra";
  // No extra exists yet, so a newly assigned position would be 10; the 5 shows that the old one
  // was carried over.
  const Json extra = upsert(retyped);
  EXPECT_EQ(extra["character_type"], "extra");
  EXPECT_EQ(extra["sort_position"], 5) << "a change of type keeps the old position";
}

// Every position a command stores reads back, in the lists, the overview, a reopened file and the
// interface's numbers: one past the range would be stored as a real number that no list can read.
TEST_F(CharactersTest, SortPositionsStayWithinWhatReadsBack) {
  // 2^53 - 1 = 9007199254740991 is the top of the range in which a double holds each integer
  // exactly and distinct from its neighbours.
  constexpr std::int64_t kTop = (std::int64_t{1} << 53) - 1;
  const Id lead = add("Lead");
  const Json base = {{"id", lead}, {"character_name", "Lead"}, {"character_type", "principal"}};
  const auto with_position = [&](Json position) {
    Json input = base;
    input["sort_position"] = std::move(position);
    return Json{{"input", input}};
  };
  EXPECT_EQ(err("upsert_character", with_position(kTop + 1)),
            Json({{"code", "sort_position_out_of_range"},
                  {"message", "Sort position must be between -9007199254740991 and 9007199254740991"}}));
  // The two ends of the 64-bit type are tried along with -kTop - 1, the first value below the
  // range; kTop + 1 above is the first one past the top.
  for (const std::int64_t refused : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                     -kTop - 1}) {
    EXPECT_EQ(err("upsert_character", with_position(refused))["code"], "sort_position_out_of_range") << refused;
  }
  EXPECT_EQ(get(lead)["sort_position"], 10) << "a refused update changes nothing";
  // Both bounds belong to the range: -kTop is stored here and kTop next.
  EXPECT_EQ(ok("upsert_character", with_position(-kTop))["sort_position"], -kTop);

  EXPECT_EQ(ok("upsert_character", with_position(kTop))["sort_position"], kTop);
  // Lead holds kTop, so adding 10 would leave the range. Second is stopped at kTop and shares
  // Lead's position, which means positions need not be unique.
  EXPECT_EQ(get(add("Second"))["sort_position"], kTop) << "the next position stops at the top of the range";
  // A file whose positions were let past the range before still takes new characters.
  ASSERT_TRUE(file().conn().execute("UPDATE character SET sort_position = 9223372036854775807 WHERE id = ?1", lead).ok());
  // The stored maximum is now the largest 64-bit integer. Adding 10 to it overflows, and SQLite
  // turns such a sum into a floating-point number, so the limit has to hold for this start value
  // as well.
  const Id third = add("Third");
  EXPECT_EQ(get(third)["sort_position"], kTop);
  // typeof shows the storage class, so a position that had become a real number is counted here
  // even if its value looks whole.
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM character WHERE typeof(sort_position) != 'integer'"), 0);

  assign(file().scene("1", 1), third);
  for (bool reopened : {false, true}) {
    // The second round reads from a newly opened file. The qualifier is needed because file() in
    // this class hides the base function that takes a name. Lead still has its oversized position,
    // so the lists must cope with reading it too.
    if (reopened) ok("open_project", {{"path", CoreTest::file("show.db")}});
    for (const char* command : {"list_principals", "list_extras", "list_all_characters", "get_project_overview"}) {
      EXPECT_EQ(call(command).kind, Reply::Kind::Ok) << command << (reopened ? " after reopening" : "");
    }
  }
}

TEST_F(CharactersTest, UpdateOverwritesEveryOtherField) {
  const Json created = upsert({{"role_number", "7"},
                               {"character_name", "Crowd"},
                               {"actor_name", "Agency"},
                               {"character_type", "extra"},
                               {"quantity", 12},
                               {"notes", "in coats"}});
  EXPECT_EQ(created["quantity"], 12);

  // An update replaces the record instead of merging into it: what the input leaves out becomes
  // null, or 1 for the quantity, so a caller has to send all the fields it wants to keep. The sort
  // position is the exception.
  const Json updated = upsert({{"id", created["id"]}, {"character_name", "Crowd"}, {"character_type", "extra"}});
  EXPECT_EQ(updated["quantity"], 1) << "an absent quantity is stored as 1";
  EXPECT_EQ(updated["role_number"], nullptr);
  EXPECT_EQ(updated["actor_name"], nullptr);
  EXPECT_EQ(updated["notes"], nullptr);
  EXPECT_EQ(updated["sort_position"], created["sort_position"]);
}

TEST_F(CharactersTest, RefusedWritesChangeNothing) {
  const Id lead = add("Lead");
  const Json before = ok("list_all_characters");

  // Only one character exists, so lead + 100 matches no row. An unknown id is refused; it does not
  // create a character under that id.
  EXPECT_EQ(err("upsert_character", {{"input", {{"id", lead + 100}, {"character_name", "Ghost"}, {"character_type", "principal"}}}}),
            "Not found");
  const auto check =
      err("upsert_character", {{"input", {{"character_name", "Bad"}, {"character_type", "villain"}}}}).get<std::string>();
  // rfind from position 0 can match only at the very start, which makes it a prefix test and
  // leaves the rest of SQLite's message open.
  EXPECT_EQ(check.rfind("Database error: CHECK constraint failed", 0), 0u) << check;
  // Types are case-sensitive: `Principal` fails the same constraint as an invented type, here on
  // an update.
  const auto retype =
      err("upsert_character", {{"input", {{"id", lead}, {"character_name", "Lead"}, {"character_type", "Principal"}}}})
          .get<std::string>();
  EXPECT_EQ(retype.rfind("Database error: CHECK constraint failed", 0), 0u) << retype;

  EXPECT_EQ(ok("list_all_characters"), before);
}

TEST_F(CharactersTest, AssigningAgainKeepsTheAppearance) {
  const Id scene = file().scene("", 10);
  const Id lead = add("Lead");
  ok("assign_character_to_scene", {{"sceneId", scene}, {"characterId", lead}, {"involvement", "lead"}});
  ok("update_actor_notes", {{"sceneId", scene}, {"characterId", lead}, {"actorNotes", "  limps "}});
  const Id coat = ok("upsert_costume", {{"input", {{"character_id", lead}, {"name", "Coat"}}}})["id"].get<Id>();
  ok("set_scene_character_costume", {{"sceneId", scene}, {"costumeId", coat}});

  // The second assignment has to change the existing row in place. Removing and inserting it again
  // would lose the notes and the costume checked below. Only the involvement is overwritten, with
  // null because none is given.
  EXPECT_EQ(ok("assign_character_to_scene", {{"sceneId", scene}, {"characterId", lead}}), nullptr);

  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character"), 1);
  // The notes come back with their outer spaces, so they are stored untrimmed.
  EXPECT_EQ(file().conn().query_value<std::string>("SELECT actor_notes FROM scene_character").value(), "  limps ");
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character WHERE involvement IS NULL"), 1)
      << "assigning without involvement replaces it";
  EXPECT_EQ(ok("list_character_scene_costumes", {{"characterId", lead}}).size(), 1u);
}

TEST_F(CharactersTest, RemovingFromASceneTakesNotesAndCostumeAlong) {
  const Id scene = file().scene("", 10);
  const Id lead = add("Lead");
  assign(scene, lead);
  ok("update_actor_notes", {{"sceneId", scene}, {"characterId", lead}, {"actorNotes", "limps"}});
  const Id coat = ok("upsert_costume", {{"input", {{"character_id", lead}, {"name", "Coat"}}}})["id"].get<Id>();
  ok("set_scene_character_costume", {{"sceneId", scene}, {"costumeId", coat}});

  EXPECT_EQ(ok("remove_character_from_scene", {{"sceneId", scene}, {"characterId", lead}}), nullptr);
  EXPECT_EQ(ok("remove_character_from_scene", {{"sceneId", scene}, {"characterId", lead}}), nullptr)
      << "removing a character that is not in the scene succeeds";
  // Assigning again brings the pair back; notes or a costume left over from the first appearance
  // would show up with it.
  assign(scene, lead);

  // A count of 1 proves two things: the appearance exists again, and its notes are empty.
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character WHERE actor_notes IS NULL"), 1);
  EXPECT_EQ(ok("list_character_scene_costumes", {{"characterId", lead}}), Json::array());
  EXPECT_EQ(ok("list_character_costumes", {{"characterId", lead}}).size(), 1u) << "the costume stays in the wardrobe";
}

TEST_F(CharactersTest, ActorNotesNeedAnAppearance) {
  const Id scene = file().scene("", 10);
  const Id lead = add("Lead");
  // Notes are kept in the scene_character row. Without an appearance there is nothing to update,
  // and the command does not create the row itself.
  EXPECT_EQ(err("update_actor_notes", {{"sceneId", scene}, {"characterId", lead}, {"actorNotes", "limps"}}),
            "Not found");
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character"), 0);

  assign(scene, lead);
  ok("update_actor_notes", {{"sceneId", scene}, {"characterId", lead}, {"actorNotes", "limps"}});
  ok("update_actor_notes", {{"sceneId", scene}, {"characterId", lead}});
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character WHERE actor_notes IS NULL"), 1)
      << "absent notes clear them";
}

TEST_F(CharactersTest, AssigningToAnUnknownSceneOrCharacterIsAForeignKeyError) {
  const Id scene = file().scene("", 10);
  const Id lead = add("Lead");
  // There is one scene and one character, so each id plus 1 refers to nothing. Each call breaks
  // one reference while the other stays valid.
  EXPECT_EQ(err("assign_character_to_scene", {{"sceneId", scene + 1}, {"characterId", lead}}),
            "Database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(err("assign_character_to_scene", {{"sceneId", scene}, {"characterId", lead + 1}}),
            "Database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character"), 0);
}

TEST_F(CharactersTest, SceneCharactersAreThatScenesCastInCastOrder) {
  const Id first = file().scene("", 10);
  const Id second = file().scene("", 20);
  const Id crowd = add("Crowd", "1", "extra");
  const Id hero = add("Hero", nullptr);
  const Id lead = add("Lead", "2");
  const Id other = add("Other", "1");
  for (Id c : {crowd, hero, lead}) assign(first, c);
  assign(second, other);

  // The type rank goes before the role number: Crowd has role 1 but is an extra, so it follows
  // Hero, a principal without a role. Other, a principal with role 1, would lead this list if the
  // second scene's cast leaked into it.
  EXPECT_EQ(names(ok("list_scene_characters", {{"sceneId", first}})),
            (std::vector<std::string>{"Lead", "Hero", "Crowd"}));
  // An unknown scene gives an empty list, not an error.
  EXPECT_EQ(ok("list_scene_characters", {{"sceneId", second + 1}}), Json::array());
}

TEST_F(CharactersTest, DeletingACharacterRemovesWhatDependsOnIt) {
  const Id scene = file().scene("", 10);
  const Id lead = add("Lead");
  const Id other = add("Other");
  // Both characters get the same appearance and costume, so the counts of 1 below show that Lead's
  // rows are gone and Other's are still there.
  for (Id c : {lead, other}) {
    assign(scene, c);
    const Id costume = ok("upsert_costume", {{"input", {{"character_id", c}, {"name", "Coat"}}}})["id"].get<Id>();
    ok("set_scene_character_costume", {{"sceneId", scene}, {"costumeId", costume}});
  }

  EXPECT_EQ(ok("delete_character", {{"id", lead}}), nullptr);
  // Deleting twice is an error, unlike removing a character from a scene twice, which succeeds.
  EXPECT_EQ(err("delete_character", {{"id", lead}}), "Not found");

  EXPECT_EQ(names(ok("list_all_characters")), std::vector<std::string>{"Other"});
  EXPECT_EQ(names(ok("list_scene_characters", {{"sceneId", scene}})), std::vector<std::string>{"Other"});
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM costume"), 1);
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene_character_costume"), 1);
  EXPECT_EQ(ok("list_character_scene_costumes", {{"characterId", other}}).size(), 1u);
  EXPECT_EQ(file().count("SELECT COUNT(*) FROM scene"), 1);
}

TEST_F(CharactersTest, CommandsNeedAnOpenProject) {
  ok("close_project");
  EXPECT_EQ(err("list_all_characters"), "No project open");
  // The input is one that would be accepted with a project open, so the closed project is the only
  // reason for the refusal.
  EXPECT_EQ(err("upsert_character", {{"input", {{"character_name", "Lead"}, {"character_type", "principal"}}}}),
            "No project open");
  EXPECT_EQ(err("get_character_continuity", {{"characterId", 1}}), "No project open");
}

}  // namespace
}  // namespace quillory::testing
