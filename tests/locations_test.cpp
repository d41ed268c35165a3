// Location commands through the dispatcher: trimmed unique names, sort positions, list orders,
// deletion cascades and find-or-create by name.
#include <string>
#include <vector>

#include "test_support.h"

namespace quillory::testing {
namespace {

// Sends location commands by name and compares the replies with whole JSON values or exact error
// texts. A project is created before a test body runs, and small wrappers build the arguments for
// the commands used most. Where a reply leaves something out, such as the auto_created flag, the
// tests read the table with count, and exec plants rows or a trigger that the commands would not
// make themselves. Ids are taken from replies and passed on to later commands, so the order of the
// calls within a test matters, above all where sort positions are expected.
class Locations : public CoreTest {
 protected:
  // Runs before the test body, so a test starts with an open, empty project; the one test that
  // needs a closed project closes it itself.
  Locations() { create_project(); }

  // Without notes the argument is still sent, as JSON null. The reply is the new row, from which
  // the callers take the id or the sort position.
  Json location(const std::string& name, Json notes = nullptr) {
    return ok("create_location", {{"name", name}, {"notes", std::move(notes)}});
  }
  // The argument key is locationId, while the row that comes back spells it location_id.
  Json detail(Id location_id, const std::string& name) {
    return ok("create_location_detail", {{"locationId", location_id}, {"name", name}});
  }
  // A null detailName asks for the location alone. The reply holds two ids and no names, so the
  // tests look the rows up by SQL when they need more.
  Json resolve(const std::string& name, Json detail_name = nullptr) {
    return ok("resolve_scene_location", {{"name", name}, {"detailName", std::move(detail_name)}});
  }

  // Keeps the order of the list, so a comparison with a literal vector checks the sorting as well
  // as the members.
  std::vector<std::string> names(const Json& list) {
    std::vector<std::string> out;
    for (const auto& row : list) out.push_back(row["name"]);
    return out;
  }
};

// The same refusals are expected with the project open and closed. Getting the name error even
// when closed is what shows that the name is tested first.
TEST_F(Locations, BlankNamesAreRefusedBeforeTheProjectIsTaken) {
  const Id loc = location("Studio")["id"].get<Id>();
  const Id det = detail(loc, "Kitchen")["id"].get<Id>();
  struct Case {
    const char* command;
    Json args;
  };
  // Covers missing text, plain spaces, a tab and non-ASCII blanks written as byte escapes, so
  // trimming has to reach beyond ASCII whitespace. The update cases use real ids, which leaves the
  // name as the one thing wrong with them.
  const std::vector<Case> cases = {
      {"create_location", {{"name", "   "}}},
      {"create_location", {{"name", ""}, {"notes", "n"}}},
      {"update_location", {{"id", loc}, {"name", "\t\xC2\xA0"}}},
      {"create_location_detail", {{"locationId", loc}, {"name", " "}}},
      {"update_location_detail", {{"id", det}, {"name", "\xE3\x80\x80"}}},
      {"resolve_scene_location", {{"name", "  "}, {"detailName", "Kitchen"}}},
  };
  // The open pass has to come first, because nothing reopens the project after close_project.
  for (bool open : {true, false}) {
    if (!open) ok("close_project");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.command) + (open ? " (open)" : " (closed)"));
      EXPECT_EQ(err(c.command, c.args), "Name must not be empty");
    }
  }
  // A usable name gets as far as the missing project, which proves that the second pass really ran
  // closed.
  EXPECT_EQ(err("create_location", {{"name", "Studio 2"}}), "No project open");
}

TEST_F(Locations, CreateTrimsTheNameAndKeepsNotesAsSent) {
  const Json created = location("  Studio \n", " raw notes ");
  // The id is copied from the reply because its value is not fixed here; the comparison still pins
  // the other values and fails on an extra or missing key.
  EXPECT_EQ(created, Json({{"id", created["id"]}, {"name", "Studio"}, {"sort_position", 10}, {"notes", " raw notes "}}));
  EXPECT_EQ(ok("list_locations"), Json::array({created}));
  // A location made by hand carries 0; rows that resolve_scene_location creates carry 1.
  EXPECT_EQ(count("SELECT auto_created FROM location"), 0);
}

TEST_F(Locations, NamesAreUniqueUnderAsciiCaseFolding) {
  location("Studio");
  // The message quotes the trimmed name in the case that was typed, not the stored spelling.
  EXPECT_EQ(err("create_location", {{"name", " STUDIO  "}}), "Location 'STUDIO' already exists");
  location("Äpfel");
  location("äpfel");  // LOWER folds ASCII only: these are two different names
  // Three rows in order of creation: the refused STUDIO left nothing behind.
  EXPECT_EQ(names(ok("list_locations")), (std::vector<std::string>{"Studio", "Äpfel", "äpfel"}));
}

TEST_F(Locations, SortPositionsContinueTheMaximumByTen) {
  location("A");
  const Id b = location("B")["id"].get<Id>();
  EXPECT_EQ(location("C")["sort_position"], 30);
  // D takes 40 and is deleted again, then B leaves a gap at 20. The maximum is C's 30, so E gets
  // 40: gaps are not filled, and the position of a deleted last row is given out again.
  ok("delete_location", {{"id", location("D")["id"]}});
  ok("delete_location", {{"id", b}});
  EXPECT_EQ(location("E")["sort_position"], 40);
  // With rows present but no position in any of them, the maximum is null and has to be read as 0,
  // which makes F 0 + 10.
  exec("UPDATE location SET sort_position = NULL");
  EXPECT_EQ(location("F")["sort_position"], 10);  // no positions count as 0

  const Id first = location("First")["id"].get<Id>();
  const Id second = location("Second")["id"].get<Id>();
  EXPECT_EQ(detail(first, "x")["sort_position"], 10);
  EXPECT_EQ(detail(first, "y")["sort_position"], 20);
  EXPECT_EQ(detail(second, "x")["sort_position"], 10);  // per location; the same name elsewhere is allowed
}

// A file whose positions reach the top of the integers (written by another tool or an older
// version) still takes new rows, at positions the lists and the interface read back unchanged.
TEST_F(Locations, NextPositionStaysInRangeAtTheTopOfTheIntegers) {
  // This is 9007199254740991, the largest integer up to which a double, and so a JavaScript
  // number, holds every whole number exactly.
  constexpr std::int64_t kTop = (std::int64_t{1} << 53) - 1;
  // Both rows sit at the largest 64-bit integer, so the usual maximum plus ten would overflow.
  exec("INSERT INTO location (id, name, sort_position) VALUES (1, 'Far', 9223372036854775807);"
       "INSERT INTO location_detail (id, location_id, name, sort_position) VALUES (10, 1, 'Deep', 9223372036854775807)");
  // The new position is capped at kTop, which lies below the row already there. A new row
  // therefore sorts before Far instead of after it.
  EXPECT_EQ(location("Studio")["sort_position"], kTop);
  EXPECT_EQ(detail(1, "Kitchen")["sort_position"], kTop);
  // Harbour is created while Studio already holds kTop, so capped positions may repeat.
  const Json resolved = resolve("Harbour", "Pier");
  EXPECT_EQ(count("SELECT sort_position FROM location WHERE id = " + resolved["location_id"].dump()), kTop);
  // Far exists, so only the detail is created here, and its position comes from Deep under the
  // same location.
  EXPECT_EQ(resolve("Far", "Cellar")["location_detail_id"].is_number(), true);
  EXPECT_EQ(count("SELECT sort_position FROM location_detail WHERE name = 'Cellar'"), kTop);
  // SQLite turns an integer addition that overflows into a floating point value, and the column
  // would accept it. This catches a row stored that way.
  EXPECT_EQ(count("SELECT COUNT(*) FROM location WHERE typeof(sort_position) != 'integer'"), 0);
  // Far, Studio and Harbour; then Deep, Kitchen, Pier and Cellar. The lists must be able to read
  // rows at either extreme.
  EXPECT_EQ(ok("list_locations").size(), 3u);
  EXPECT_EQ(ok("list_all_location_details").size(), 4u);
}

TEST_F(Locations, ListOrderPutsMissingPositionsAt999999ThenLowerCasedName) {
  // Ids, insertion order and letter case are all at odds with the expected order, so sorting by
  // any of them would show.
  exec("INSERT INTO location (id, name, sort_position) VALUES "
       "(1, 'beta', NULL), (2, 'Alpha', NULL), (3, 'Late', 1000000), (4, 'Tie b', 999999), (5, 'early', 5), "
       "(6, 'Zed', 999999);"
       "INSERT INTO location_detail (id, location_id, name, sort_position) VALUES "
       "(10, 5, 'z', 1), (11, 2, 'b', NULL), (12, 2, 'A', NULL), (13, 5, 'a', 2), (14, 2, 'c', 3);");
  // early has 5 and comes first. Alpha and beta have no position and count as 999999, which ties
  // them with Tie b and Zed, and the lower-cased names decide among the four. Late, at 1000000,
  // follows even the rows without a position.
  EXPECT_EQ(names(ok("list_locations")), (std::vector<std::string>{"early", "Alpha", "beta", "Tie b", "Zed", "Late"}));
  // Grouped by location id, not by the order of the locations list.
  EXPECT_EQ(names(ok("list_all_location_details")), (std::vector<std::string>{"c", "A", "b", "z", "a"}));
  // z at 1 comes before a at 2: the name matters only when positions are equal.
  EXPECT_EQ(names(ok("list_location_details", {{"locationId", 5}})), (std::vector<std::string>{"z", "a"}));
  // An unknown location gives an empty list here, not the "Not found" that creating a detail under
  // it gives.
  EXPECT_EQ(ok("list_location_details", {{"locationId", 999}}), Json::array());
}

TEST_F(Locations, UpdateRenamesAndReplacesNotes) {
  const Json studio = location("Studio", "old");
  location("Garden");
  // STUDIO matches the row's own name without regard to case, so the uniqueness test must leave
  // out the row being renamed. The notes are not sent and end up null, so a caller has to resend
  // notes it wants to keep.
  const Json renamed = ok("update_location", {{"id", studio["id"]}, {"name", " STUDIO "}});
  EXPECT_EQ(renamed, Json({{"id", studio["id"]}, {"name", "STUDIO"}, {"sort_position", 10}, {"notes", nullptr}}));
  EXPECT_EQ(err("update_location", {{"id", studio["id"]}, {"name", "garden"}}), "Location 'garden' already exists");
  // The name is free here, so the unknown id is what gets reported.
  EXPECT_EQ(err("update_location", {{"id", 999}, {"name", "Free"}}), "Not found");
  // The name test runs first, so an unknown id with a taken name reports the name.
  EXPECT_EQ(err("update_location", {{"id", 999}, {"name", "Garden"}}), "Location 'Garden' already exists");
}

TEST_F(Locations, DeleteLocationRemovesDetailsAndClearsScenes) {
  const Id studio = location("Studio")["id"].get<Id>();
  const Id kitchen = detail(studio, "Kitchen")["id"].get<Id>();
  const Id hall = detail(studio, "Hall")["id"].get<Id>();
  const Id garden = location("Garden")["id"].get<Id>();
  // Pairs of location and detail for four scenes: three in the location to be deleted, one of them
  // without a detail, and one elsewhere as a control.
  const Json placements = Json::array({Json::array({studio, kitchen}), Json::array({studio, hall}),
                                       Json::array({studio, nullptr}), Json::array({garden, nullptr})});
  std::vector<Id> scenes;
  for (const auto& p : placements) {
    const Id id = ok("insert_scene_after")["id"].get<Id>();
    // The placement is set by update_scene because insert_scene_after takes no location in this
    // call.
    ok("update_scene", {{"input", {{"id", id}, {"scene_number", "1"}, {"location_id", p[0]}, {"location_detail_id", p[1]}}}});
    scenes.push_back(id);
  }
  EXPECT_TRUE(ok("delete_location", {{"id", studio}}).is_null());
  // Kitchen and Hall were the only details, so removing them with their location leaves the list
  // empty.
  EXPECT_EQ(ok("list_all_location_details"), Json::array());
  // The first three scenes used the studio. They survive with both references cleared, including
  // the one whose detail was already null.
  for (std::size_t i = 0; i < 3; ++i) {
    const Json scene = ok("get_scene", {{"id", scenes[i]}});
    EXPECT_TRUE(scene["location_id"].is_null());
    EXPECT_TRUE(scene["location_detail_id"].is_null());
  }
  // The scene in the garden keeps its location, so the clearing is limited to the deleted one.
  EXPECT_EQ(ok("get_scene", {{"id", scenes[3]}})["location_id"], garden);
  EXPECT_EQ(err("delete_location", {{"id", studio}}), "Not found");
}

TEST_F(Locations, DetailCommands) {
  const Id studio = location("Studio")["id"].get<Id>();
  const Id garden = location("Garden")["id"].get<Id>();
  const Json kitchen = detail(studio, "  Kitchen ");
  // A detail row names its location and, unlike a location row, has no notes key.
  EXPECT_EQ(kitchen, Json({{"id", kitchen["id"]}, {"location_id", studio}, {"name", "Kitchen"}, {"sort_position", 10}}));
  const Id hall = detail(studio, "Hall")["id"].get<Id>();
  // The same name under another location is accepted, since uniqueness holds per location.
  detail(garden, "Kitchen");

  // The unknown parent is reported as "Not found", although Kitchen is in use under both real
  // locations.
  EXPECT_EQ(err("create_location_detail", {{"locationId", 999}, {"name", "Kitchen"}}), "Not found");
  EXPECT_EQ(err("create_location_detail", {{"locationId", studio}, {"name", "kitchen"}}),
            "Detail 'kitchen' already exists for this location");

  // As with locations, a change of case in the row's own name is not a clash with itself.
  EXPECT_EQ(ok("update_location_detail", {{"id", kitchen["id"]}, {"name", "KITCHEN"}})["name"], "KITCHEN");
  EXPECT_EQ(err("update_location_detail", {{"id", hall}, {"name", "Kitchen "}}),
            "Detail 'Kitchen' already exists for this location");
  // The command carries no location, so an unknown id leaves nothing to compare the name within.
  // The result is "Not found", where update_location with a taken name reports the name.
  EXPECT_EQ(err("update_location_detail", {{"id", 999}, {"name", "Kitchen"}}), "Not found");
  // A rename leaves the parent and the position alone: Hall was the second detail of the studio,
  // hence 20.
  const Json moved = ok("update_location_detail", {{"id", hall}, {"name", "Cellar"}});
  EXPECT_EQ(moved["location_id"], studio);
  EXPECT_EQ(moved["sort_position"], 20);

  const Id scene = ok("insert_scene_after")["id"].get<Id>();
  // Puts the scene in Hall so that the deletion below has a reference to clear.
  ok("update_scene", {{"input", {{"id", scene}, {"scene_number", "1"}, {"location_id", studio}, {"location_detail_id", hall}}}});
  EXPECT_TRUE(ok("delete_location_detail", {{"id", hall}}).is_null());
  const Json stored = ok("get_scene", {{"id", scene}});
  // Only the detail reference is cleared; the scene stays in the studio.
  EXPECT_EQ(stored["location_id"], studio);
  EXPECT_TRUE(stored["location_detail_id"].is_null());
  EXPECT_EQ(err("delete_location_detail", {{"id", hall}}), "Not found");
}

TEST_F(Locations, ResolveFindsByNameIgnoringAsciiCase) {
  const Json studio = location("Studio");
  const Id kitchen = detail(studio["id"], "Kitchen")["id"].get<Id>();
  struct Case {
    const char* name;
    Json detail_name;
    Json expected_detail;
  };
  // Each case differs from the stored spelling in case or surrounding spaces, for the location,
  // the detail or both.
  const std::vector<Case> cases = {
      {"sTUDIO", nullptr, nullptr},
      {"  studio ", "KITCHEN", kitchen},
      {"STUDIO", "   ", nullptr},  // a blank detail counts as none
      {"Studio", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing with the ids of the existing rows shows that they were found rather than created
    // again.
    EXPECT_EQ(resolve(c.name, c.detail_name),
              Json({{"location_id", studio["id"]}, {"location_detail_id", c.expected_detail}}));
  }
  EXPECT_EQ(ok("list_locations"), Json::array({studio}));  // stored name unchanged, nothing created
  EXPECT_EQ(count("SELECT COUNT(*) FROM location_detail"), 1);
  EXPECT_EQ(count("SELECT auto_created FROM location"), 0);
}

TEST_F(Locations, ResolveCreatesFlaggedRowsOnce) {
  location("A");
  location("B");
  // A and B hold 10 and 20, so Beach gets 30, and Pier is the first detail of its location at 10.
  const Json created = resolve(" Beach ", " Pier ");
  // The WHERE clause carries half the check: the row is found only under the trimmed name and with
  // the flag set.
  EXPECT_EQ(count("SELECT sort_position FROM location WHERE name = 'Beach' AND auto_created = 1"), 30);
  EXPECT_EQ(count("SELECT sort_position FROM location_detail WHERE name = 'Pier' AND auto_created = 1"), 10);
  EXPECT_EQ(created["location_id"], count("SELECT id FROM location WHERE name = 'Beach'"));
  EXPECT_EQ(created["location_detail_id"], count("SELECT id FROM location_detail WHERE name = 'Pier'"));
  // The second call, in other case and without spaces, must return the same two ids; the counts
  // below confirm that no row was added.
  EXPECT_EQ(resolve("BEACH", "pier"), created);
  EXPECT_EQ(count("SELECT COUNT(*) FROM location"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM location_detail"), 1);

  // A detail created under a hand-made location is flagged too; the location keeps its flag.
  const Json under_hand_made = resolve("A", "Loft");
  // The flag belongs to the single row and is not inherited: Loft has 1 while its location A stays
  // at 0.
  EXPECT_EQ(count("SELECT auto_created FROM location_detail WHERE name = 'Loft'"), 1);
  EXPECT_EQ(count("SELECT auto_created FROM location WHERE name = 'A'"), 0);
  EXPECT_EQ(under_hand_made["location_detail_id"], count("SELECT id FROM location_detail WHERE name = 'Loft'"));
}

TEST_F(Locations, FailedResolveLeavesNothingBehind) {
  // The trigger refuses any insert into location_detail, so the command fails after it has had to
  // deal with the new location.
  exec("CREATE TRIGGER no_detail BEFORE INSERT ON location_detail BEGIN SELECT RAISE(ABORT, 'detail refused'); END");
  EXPECT_EQ(err("resolve_scene_location", {{"name", "Beach"}, {"detailName", "Pier"}}), "Database error: detail refused");
  // Beach must be gone again, which takes one transaction around both inserts.
  EXPECT_EQ(ok("list_locations"), Json::array());
  // The trigger is still in place, but no detail is inserted, so the same location can now be
  // created.
  EXPECT_EQ(resolve("Beach")["location_detail_id"], nullptr);  // without a detail it goes through
}

}  // namespace
}  // namespace quillory::testing
