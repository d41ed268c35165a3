// Scene commands through the dispatcher: sparse positions, updates, deletion cascades, pruning of
// automatically created locations and the transactions that roll back as a whole.
#include <algorithm>
#include <iterator>
#include <optional>
#include <regex>
#include <vector>

#include "test_support.h"

namespace quillory::testing {
namespace {

// Each test drives the commands by name with JSON arguments, then checks the returned JSON and the
// state left behind, read back through other commands or direct SQL. The Scenes constructor
// creates the project, so a test starts with no scenes and adds its own; the helpers wrap the
// insert, list, reorder and update commands, and Pruning derives from it to add locations.
// Failures are provoked by values a constraint rejects or by a trigger that aborts partway through
// a write, after which the earlier state is compared. Helpers expect success, so calls meant to
// fail go through err directly.
class Scenes : public CoreTest {
 protected:
  Scenes() { create_project(); }

  Id insert(std::optional<Id> after = std::nullopt) {
    // Starts as an empty object, so without an anchor the command receives arguments that lack
    // afterId rather than a null document; a missing afterId appends.
    Json args = Json::object();
    if (after) args["afterId"] = *after;
    return ok("insert_scene_after", args)["id"].get<Id>();
  }

  // Scene ids in list order with their positions.
  std::vector<std::pair<Id, std::int64_t>> order() {
    std::vector<std::pair<Id, std::int64_t>> out;
    for (const auto& s : ok("list_scenes")) out.emplace_back(s["id"].get<Id>(), s["position"].get<std::int64_t>());
    return out;
  }

  std::vector<std::int64_t> positions() {
    std::vector<std::int64_t> out;
    for (const auto& [id, position] : order()) out.push_back(position);
    return out;
  }

  // Three scenes at 10, 20, 30.
  std::vector<Id> three_scenes() {
    // A braced list is evaluated left to right, so the ids come out in insertion order.
    std::vector<Id> ids = {insert(), insert(), insert()};
    // Plain appends only count up by one; the reorder spreads the scenes to 10, 20, 30, which
    // leaves gaps that make later shifts visible.
    ok("reorder_scenes", {{"ids", ids}});
    return ids;
  }

  // The update replaces the whole scene: a field left out of the input is cleared, so callers must
  // repeat what they want to keep.
  Json update(Json input) { return ok("update_scene", {{"input", std::move(input)}}); }
};

TEST_F(Scenes, InsertIntoEmptyProjectGivesAnEmptySceneAtOne) {
  const Json scene = ok("insert_scene_after", {{"afterId", nullptr}});
  EXPECT_EQ(scene["position"], 1);
  EXPECT_EQ(scene["scene_number"], "");
  // regex_match must cover the whole string, so a fraction, a zone suffix or a T separator would
  // fail; the time itself is not checked.
  EXPECT_TRUE(std::regex_match(scene["created_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  ASSERT_EQ(scene.size(), 17u);
  int nulls = 0;
  for (const auto& [key, value] : scene.items()) nulls += value.is_null() ? 1 : 0;
  // Of the 17 fields only id, scene_number, position and created_at are set, which leaves 13
  // nulls. A new column changes both numbers.
  EXPECT_EQ(nulls, 13);
  EXPECT_EQ(ok("get_scene", {{"id", scene["id"]}}), scene);
}

TEST_F(Scenes, InsertKeepsPositionsSparseAndDistinct) {
  struct Case {
    const char* name;
    std::vector<std::optional<int>> anchors;  // index into the three scenes, none = append
    std::vector<std::int64_t> expected;
  };
  // The new scene takes its anchor's position plus 1 and every later scene moves up by 2. After
  // the middle of 10, 20, 30 this gives 10, 20, 21, 32; inserting after the first then gives 10,
  // 11, 22, 23, 34. With nothing behind the new scene no row moves, so it lands on 31.
  const std::vector<Case> cases = {
      {"after the first", {0}, {10, 11, 22, 32}},
      {"after the first twice", {0, 0}, {10, 11, 13, 24, 34}},
      {"after the last", {2}, {10, 20, 30, 31}},
      {"append", {std::nullopt}, {10, 20, 30, 31}},
      {"append twice", {std::nullopt, std::nullopt}, {10, 20, 30, 31, 32}},
      {"after the middle, then the first", {1, 0}, {10, 11, 22, 23, 34}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one project; scenes left from the previous case would otherwise appear in
    // positions().
    exec("DELETE FROM scene");
    const auto ids = three_scenes();
    for (const auto& anchor : c.anchors) {
      const Id id = insert(anchor ? std::optional<Id>(ids[static_cast<std::size_t>(*anchor)]) : std::nullopt);
      // Binding the temporary to a const reference keeps the vector alive to the end of the loop
      // body, so the iterators below stay valid.
      const auto& list = order();
      // The new scene sits directly after its anchor, or last.
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == id; });
      ASSERT_NE(it, list.end());
      if (anchor) {
        EXPECT_EQ(std::prev(it)->first, ids[static_cast<std::size_t>(*anchor)]);
      } else {
        EXPECT_EQ(std::next(it), list.end());
      }
    }
    EXPECT_EQ(positions(), c.expected);
  }
}

TEST_F(Scenes, InsertAfterUnknownIdFailsAndChangesNothing) {
  three_scenes();
  EXPECT_EQ(err("insert_scene_after", {{"afterId", 999}}), "Database error: Query returned no rows");
  EXPECT_EQ(positions(), (std::vector<std::int64_t>{10, 20, 30}));
}

TEST_F(Scenes, FailedInsertRollsBackTheShift) {
  const auto ids = three_scenes();
  // The trigger comes after three_scenes, whose own inserts it would refuse. It stops only the
  // insert, so a shift saved separately would show up as 10, 22, 32.
  exec("CREATE TRIGGER no_insert BEFORE INSERT ON scene BEGIN SELECT RAISE(ABORT, 'insert refused'); END");
  EXPECT_EQ(err("insert_scene_after", {{"afterId", ids[0]}}), "Database error: insert refused");
  EXPECT_EQ(positions(), (std::vector<std::int64_t>{10, 20, 30}));
}

TEST_F(Scenes, InsertWithFieldsAndCharactersWritesThemWithTheScene) {
  const auto ids = three_scenes();
  // Fixed ids let the test name the characters directly in characterIds.
  exec("INSERT INTO character (id, character_name) VALUES (1, 'Ann'), (2, 'Ben')");
  // The id and position are decoys: the command assigns both itself, and the position comes from
  // the anchor, 10 + 1 = 11.
  const Json input = {{"id", 999},  {"scene_number", "12A"}, {"position", 999}, {"title", "  Breakfast  "},
                      {"int_ext", "INT"}, {"time_of_day", "DAY"}, {"episode", " E1 "}};
  const Json scene =
      ok("insert_scene_after", {{"afterId", ids[0]}, {"input", input}, {"characterIds", {2, 1, 2}}});
  EXPECT_NE(scene["id"], 999);
  EXPECT_EQ(scene["position"], 11);
  EXPECT_EQ(scene["scene_number"], "12A");
  EXPECT_EQ(scene["title"], "  Breakfast  ");
  EXPECT_EQ(scene["int_ext"], "INT");
  EXPECT_EQ(scene["time_of_day"], "DAY");
  EXPECT_EQ(scene["episode"], "E1");  // the same writer as update_scene
  EXPECT_TRUE(scene["synopsis"].is_null());
  EXPECT_EQ(ok("get_scene", {{"id", scene["id"]}}), scene);
  // The list 2, 1, 2 names character 2 twice, yet a repeated id gives one membership, so two rows
  // are expected and no error.
  EXPECT_EQ(count("SELECT COUNT(*) FROM scene_character WHERE scene_id = " + scene["id"].dump()), 2);
  EXPECT_EQ(positions(), (std::vector<std::int64_t>{10, 11, 22, 32}));
}

TEST_F(Scenes, InsertWithARefusedFieldOrCharacterLeavesNoScene) {
  const auto ids = three_scenes();
  exec("INSERT INTO character (id, character_name) VALUES (1, 'Ann')");
  struct Case {
    const char* name;
    Json args;
    const char* error;
  };
  // The first two cases break a constraint on the scene row itself. The third has a valid scene
  // and one valid character, so only the unknown character 999 can make the whole insert fail.
  const std::vector<Case> cases = {
      {"value outside the enumeration",
       {{"afterId", ids[0]}, {"input", {{"scene_number", "5"}, {"int_ext", "OUT"}}}},
       "Database error: CHECK constraint failed: int_ext IN ('INT','EXT','INT/EXT')"},
      {"unknown story day",
       {{"afterId", nullptr}, {"input", {{"scene_number", "5"}, {"story_day_id", 999}}}},
       "Database error: FOREIGN KEY constraint failed"},
      {"unknown character",
       {{"afterId", ids[1]}, {"input", {{"scene_number", "5"}}}, {"characterIds", {1, 999}}},
       "Database error: FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(err("insert_scene_after", c.args), c.error);
    // The first and third cases insert in the middle, so a surviving shift would show here; the
    // second appends, so only a surviving row could.
    EXPECT_EQ(positions(), (std::vector<std::int64_t>{10, 20, 30}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM scene_character"), 0);
  }
}

TEST_F(Scenes, UpdateStoresEveryEditableFieldAndKeepsPositionAndCreation) {
  const Json created = ok("insert_scene_after");
  ok("upsert_story_day", {{"input", {{"day_number", 1}}}});
  const Id day = ok("list_story_days")[0]["id"].get<Id>();
  const Id location = ok("create_location", {{"name", "Studio"}})["id"].get<Id>();
  const Id detail = ok("create_location_detail", {{"locationId", location}, {"name", "Kitchen"}})["id"].get<Id>();
  // Names all 17 fields of a scene, so the comparison below covers each column. The position and
  // created_at values are ones the command must ignore.
  const Json input = {{"id", created["id"]},       {"scene_number", "12A"},      {"story_day_id", day},
                      {"position", 999},           {"title", "  Breakfast  "},  {"synopsis", ""},
                      {"notes", "n"},              {"location_id", location},    {"location_detail_id", detail},
                      {"int_ext", "INT/EXT"},      {"time_of_day", "MORNING"},  {"weather", "RAIN"},
                      {"baseline_condition", "WET"}, {"page_count", "1 4/8"},   {"shooting_date", "Mon"},
                      {"episode", "E1"},           {"created_at", "ignored"}};
  const Json stored = update(input);
  // The expected scene is the input with the two ignored fields put back to what the insert had
  // given them.
  Json expected = input;
  expected.erase("created_at");
  expected["position"] = created["position"];
  expected["created_at"] = created["created_at"];
  EXPECT_EQ(stored, expected);  // title keeps its blanks, the empty synopsis stays empty
  EXPECT_EQ(ok("get_scene", {{"id", created["id"]}}), stored);

  // Absent fields clear their columns.
  const Json cleared = update({{"id", created["id"]}, {"scene_number", "12A"}});
  for (const char* key : {"story_day_id", "title", "synopsis", "location_id", "weather", "episode"}) {
    EXPECT_TRUE(cleared[key].is_null()) << key;
  }
}

TEST_F(Scenes, UpdateTrimsOnlyTheEpisode) {
  struct Case {
    Json episode;
    Json stored;
  };
  // Blank text is stored as null, not as an empty string. The literal with the no-break space is
  // split because a hex escape takes every hex digit that follows, and the E2 after it would be
  // read as part of the escape.
  const std::vector<Case> cases = {
      {" 12 ", "12"},
      {"   ", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
      {"\xC2\xA0" "E2\xE3\x80\x80\t", "E2"},  // no-break and ideographic spaces count as white space
      {"Ep 3", "Ep 3"},
  };
  const Id id = insert();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.episode.dump());
    // The scene number is sent with blanks around it to show that the trimming does not reach
    // other fields.
    EXPECT_EQ(update({{"id", id}, {"scene_number", " 7 "}, {"episode", c.episode}})["episode"], c.stored);
    EXPECT_EQ(ok("get_scene", {{"id", id}})["scene_number"], " 7 ");
  }
}

TEST_F(Scenes, UpdateFailures) {
  const Id id = insert();
  // Gives the row known values; each case below sends scene number 2, so a partly applied update
  // would be noticed.
  update({{"id", id}, {"scene_number", "1"}, {"int_ext", "INT"}});
  struct Case {
    const char* name;
    Json input;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"missing id", {{"scene_number", "2"}}, "Missing id"},
      {"null id", {{"id", nullptr}, {"scene_number", "2"}}, "Missing id"},
      {"unknown id", {{"id", 999}, {"scene_number", "2"}}, "Database error: Query returned no rows"},
      {"value outside the enumeration", {{"id", id}, {"scene_number", "2"}, {"int_ext", "OUT"}},
       "Database error: CHECK constraint failed: int_ext IN ('INT','EXT','INT/EXT')"},
      {"unknown story day", {{"id", id}, {"scene_number", "2"}, {"story_day_id", 999}},
       "Database error: FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(err("update_scene", {{"input", c.input}}), c.error);
    const Json scene = ok("get_scene", {{"id", id}});
    EXPECT_EQ(scene["scene_number"], "1");
    EXPECT_EQ(scene["int_ext"], "INT");
  }
  // The unknown id 999 must not create a scene: the command updates and never inserts.
  EXPECT_EQ(count("SELECT COUNT(*) FROM scene"), 1);
}

// With no project open, a request without an id breaks both rules, so the message shows which is
// checked first. Once the id is present, the closed project is reported.
TEST_F(Scenes, MissingIdWinsOverNoProjectOpen) {
  ok("close_project");
  EXPECT_EQ(err("update_scene", {{"input", {{"scene_number", "1"}}}}), "Missing id");
  EXPECT_EQ(err("update_scene", {{"input", {{"id", 1}, {"scene_number", "1"}}}}), "No project open");
  EXPECT_EQ(err("list_scenes"), "No project open");
}

// Only reading an unknown scene is an error here. Deleting or assigning one succeeds with null,
// unlike update_scene, which fails for an unknown id.
TEST_F(Scenes, UnknownIdsPerCommand) {
  insert();
  EXPECT_EQ(err("get_scene", {{"id", 999}}), "Not found");
  EXPECT_TRUE(ok("delete_scene", {{"id", 999}}).is_null());
  EXPECT_TRUE(ok("assign_scene_to_story_day", {{"sceneId", 999}, {"storyDayId", nullptr}}).is_null());
  EXPECT_EQ(count("SELECT COUNT(*) FROM scene"), 1);
}

TEST_F(Scenes, ListIsInPositionOrder) {
  EXPECT_EQ(ok("list_scenes"), Json::array());
  const Id a = insert();
  const Id b = insert();
  // Starting from a at 1 and b at 2, this puts c at 2 and moves b to 4. Ordering by id would give
  // a, b, c, so the list has to follow position.
  const Id c = insert(a);  // between a and b
  std::vector<Id> listed;
  for (const auto& [id, position] : order()) listed.push_back(id);
  EXPECT_EQ(listed, (std::vector<Id>{a, c, b}));
}

TEST_F(Scenes, DeleteRemovesMembershipsAndCostumeAssignments) {
  const Id kept = insert();
  const Id gone = insert();
  // Parents are inserted before the rows that refer to them. Both scenes share the same character
  // and costume, so a deletion that reached too far would also take the kept scene's rows.
  exec("INSERT INTO character (id, character_name) VALUES (1, 'Ann');"
       "INSERT INTO costume (id, character_id, name) VALUES (1, 1, 'Coat');"
       "INSERT INTO scene_character (scene_id, character_id) VALUES (" + std::to_string(kept) + ", 1), (" +
       std::to_string(gone) + ", 1);"
       "INSERT INTO scene_character_costume (scene_id, character_id, costume_id) VALUES (" + std::to_string(kept) +
       ", 1, 1), (" + std::to_string(gone) + ", 1, 1);");
  EXPECT_TRUE(ok("delete_scene", {{"id", gone}}).is_null());
  EXPECT_EQ(count("SELECT COUNT(*) FROM scene"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM scene_character WHERE scene_id = " + std::to_string(kept)), 1);
  // Together with the count above, a total of one proves that the remaining membership belongs to
  // the kept scene.
  EXPECT_EQ(count("SELECT COUNT(*) FROM scene_character"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM scene_character_costume"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM costume"), 1);  // the wardrobe stays
}

TEST_F(Scenes, ReorderWritesTensInListOrder) {
  const auto ids = three_scenes();
  const Id a = ids[0], b = ids[1], c = ids[2];
  struct Case {
    const char* name;
    std::vector<Id> ids;
    std::vector<std::pair<Id, std::int64_t>> expected;
  };
  // The position follows the place in the list, (index + 1) * 10, even where an entry matches
  // nothing: in b, 999, a, c the unknown id uses up 20, so a gets 30. For a, b, a, c the first a
  // is written as 10 and then overwritten with 30.
  const std::vector<Case> cases = {
      {"permutation", {c, a, b}, {{c, 10}, {a, 20}, {b, 30}}},
      {"empty list changes nothing", {}, {{c, 10}, {a, 20}, {b, 30}}},
      {"unknown ids are skipped", {b, 999, a, c}, {{b, 10}, {a, 30}, {c, 40}}},
      {"a repeated id keeps its last place", {a, b, a, c}, {{b, 20}, {a, 30}, {c, 40}}},
  };
  // The cases run on the same scenes without a reset, so the empty list is expected to show the
  // order the permutation left.
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    EXPECT_TRUE(ok("reorder_scenes", {{"ids", cs.ids}}).is_null());
    EXPECT_EQ(order(), cs.expected);
  }
}

TEST_F(Scenes, FailedReorderRollsBackEveryRow) {
  const auto ids = three_scenes();
  // Created after three_scenes, whose reorder also moves this scene.
  exec("CREATE TRIGGER no_move BEFORE UPDATE OF position ON scene WHEN NEW.id = " + std::to_string(ids[0]) +
       " BEGIN SELECT RAISE(ABORT, 'move refused'); END");
  // The refused scene is last in the list, so the other two are written before the abort; without
  // a rollback ids[2] would stay at 10.
  EXPECT_EQ(err("reorder_scenes", {{"ids", {ids[2], ids[1], ids[0]}}}), "Database error: move refused");
  EXPECT_EQ(order(), (std::vector<std::pair<Id, std::int64_t>>{{ids[0], 10}, {ids[1], 20}, {ids[2], 30}}));
}

TEST_F(Scenes, AssignToStoryDay) {
  const Id scene = insert();
  const Id day = ok("upsert_story_day", {{"input", {{"day_number", 1}}}})["id"].get<Id>();
  ok("assign_scene_to_story_day", {{"sceneId", scene}, {"storyDayId", day}});
  EXPECT_EQ(ok("get_scene", {{"id", scene}})["story_day_id"], day);
  EXPECT_EQ(err("assign_scene_to_story_day", {{"sceneId", scene}, {"storyDayId", 999}}),
            "Database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(ok("get_scene", {{"id", scene}})["story_day_id"], day);
  // A missing storyDayId clears the assignment, just as an explicit null would.
  ok("assign_scene_to_story_day", {{"sceneId", scene}});
  EXPECT_TRUE(ok("get_scene", {{"id", scene}})["story_day_id"].is_null());
}

// ---- Pruning of automatically created locations -----------------------------------------------

class Pruning : public Scenes {
 protected:
  // Returns the ids of the location and, if named, its detail. An existing location of that name
  // is reused, even a hand-made one; otherwise an automatic one is created at once, before any
  // scene uses it.
  Json resolve(const std::string& name, Json detail = nullptr) {
    return ok("resolve_scene_location", {{"name", name}, {"detailName", detail}});
  }
  // Goes through update_scene, so placing a scene also runs the pruning. A null detail id in the
  // resolved value clears the scene's detail.
  void place(Id scene, const Json& resolved) {
    update({{"id", scene},
            {"scene_number", "1"},
            {"location_id", resolved["location_id"]},
            {"location_detail_id", resolved["location_detail_id"]}});
  }
  // Keeps the order of the command, which the expectations rely on: Hand is listed before Auto, so
  // it is not alphabetical.
  std::vector<std::string> location_names() {
    std::vector<std::string> out;
    for (const auto& l : ok("list_locations")) out.push_back(l["name"]);
    return out;
  }
  std::vector<std::string> detail_names() {
    std::vector<std::string> out;
    for (const auto& d : ok("list_all_location_details")) out.push_back(d["name"]);
    return out;
  }
};

TEST_F(Pruning, UpdateMovingAwayRemovesAnUnusedAutomaticLocation) {
  ok("create_location", {{"name", "Hand"}});
  const Id scene = insert();
  place(scene, resolve("Auto"));
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Hand", "Auto"}));
  // The resolve finds the hand-made location, and the same update that moves the scene there
  // removes Auto, which no scene uses any more.
  place(scene, resolve("Hand"));
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Hand"}));
  place(scene, resolve("Other"));
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Hand", "Other"}));  // hand-made stays unused
}

TEST_F(Pruning, AutomaticLocationStaysWhileAnotherSceneUsesIt) {
  const Id first = insert();
  const Id second = insert();
  // Resolved once and used for both scenes, so they point at the same row.
  const Json shared = resolve("Auto");
  place(first, shared);
  place(second, shared);
  place(first, resolve("Elsewhere"));
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Auto", "Elsewhere"}));
  ok("delete_scene", {{"id", second}});
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Elsewhere"}));
}

TEST_F(Pruning, DeletingTheLastSceneOfADetailRemovesDetailThenLocation) {
  const Id scene = insert();
  place(scene, resolve("Auto", "Kitchen"));
  // The detail has to go first: while it exists it would keep its location, so one deletion clears
  // both only in that order.
  ok("delete_scene", {{"id", scene}});
  EXPECT_TRUE(location_names().empty());
  EXPECT_TRUE(detail_names().empty());
}

TEST_F(Pruning, AHandMadeDetailKeepsItsAutomaticLocation) {
  const Id scene = insert();
  const Json resolved = resolve("Auto", "Kitchen");
  place(scene, resolved);
  // Adds a hand-made detail beneath an automatic location. Kitchen is pruned with its scene, but
  // Hall stays, and a location that still has a detail is not removed.
  ok("create_location_detail", {{"locationId", resolved["location_id"]}, {"name", "Hall"}});
  ok("delete_scene", {{"id", scene}});
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Auto"}));
  EXPECT_EQ(detail_names(), (std::vector<std::string>{"Hall"}));
}

TEST_F(Pruning, AnAutomaticDetailInUseKeepsItsLocationEvenWithoutSceneOnTheLocation) {
  const Id scene = insert();
  const Json resolved = resolve("Auto", "Kitchen");
  // The detail is stored without its location: no consistency check between the two.
  update({{"id", scene}, {"scene_number", "1"}, {"location_detail_id", resolved["location_detail_id"]}});
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Auto"}));
  EXPECT_EQ(detail_names(), (std::vector<std::string>{"Kitchen"}));
}

TEST_F(Pruning, UnusedRowsFromAResolveWaitForTheNextUpdateOrDelete) {
  // A resolve never prunes by itself. Any scene update or deletion between a resolve and the use
  // of its result would remove the new rows, so the two belong directly together.
  resolve("Pending", "Room");
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Pending"}));
  ok("delete_scene", {{"id", 999}});  // unknown id: nothing deleted, the pruning still runs
  EXPECT_TRUE(location_names().empty());
  EXPECT_TRUE(detail_names().empty());
}

TEST_F(Pruning, RenamedAutomaticLocationStaysPrunable) {
  const Id scene = insert();
  const Json resolved = resolve("Auto");
  place(scene, resolved);
  // Renaming does not turn the location into a hand-made one, so it is still removed when its last
  // scene leaves.
  ok("update_location", {{"id", resolved["location_id"]}, {"name", "Renamed"}});
  place(scene, resolve("Other"));
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Other"}));
}

TEST_F(Pruning, FailedPruningIsReportedButTheUpdateStays) {
  const Id scene = insert();
  place(scene, resolve("Auto", "Kitchen"));
  exec("CREATE TRIGGER no_prune BEFORE DELETE ON location_detail BEGIN SELECT RAISE(ABORT, 'prune refused'); END");
  // Omitting both location fields takes the scene off Auto and Kitchen, which makes the pruning
  // try to delete Kitchen and hit the trigger. The scene's own change is already kept by then, so
  // an error from update_scene does not prove that nothing was stored.
  EXPECT_EQ(err("update_scene", {{"input", {{"id", scene}, {"scene_number", "9"}}}}), "Database error: prune refused");
  const Json stored = ok("get_scene", {{"id", scene}});
  EXPECT_EQ(stored["scene_number"], "9");
  EXPECT_TRUE(stored["location_id"].is_null());
  EXPECT_EQ(location_names(), (std::vector<std::string>{"Auto"}));  // the second statement never ran
}

}  // namespace
}  // namespace quillory::testing
