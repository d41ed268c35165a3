// The cast of a project: principals and extras, their appearances in scenes with the actor notes
// of each appearance, and one character's continuity across the story days.
#include "commands/characters.h"

#include <array>
#include <string>
#include <unordered_map>

namespace quillory::commands::characters {

// Builds the SQL for characters and their scene memberships and runs it for the cast commands. The
// list commands hand ready-made statements to query_json, with the sort order coming from two
// shared fragments that the costume statements use as well. upsert_character writes a row and
// reads it back through find_character. get_character_continuity reads typed rows in several
// passes and then matches co-characters to scenes in memory. Commands take a connection guard and
// keep it until they return, so the statements of one call share a connection.
const std::string& character_select() {
  // Built on the first call, so the namespace-scope statements can use it while they are
  // themselves being initialised, whatever the order.
  static const std::string sql = select_from<Character>("character");
  return sql;
}

// Turns the position in the array into the rank, so reordering the array reorders the lists. Alias
// "c" gives "CASE c.type WHEN 'principal' THEN 1 WHEN 'extra' THEN 2" and so on up to 5. A type
// outside the array matches no branch and yields NULL, which SQLite sorts first. The alias goes
// into the SQL as it stands, so it has to be a plain identifier from the code.
std::string cast_type_rank(std::string_view alias) {
  static constexpr std::array<const char*, 5> kCastTypes = {"principal", "extra", "stunt", "double", "stuntdouble"};
  const std::string prefix = alias.empty() ? std::string() : std::string(alias) + ".";
  std::string sql = "CASE " + prefix + "type";
  for (std::size_t i = 0; i < kCastTypes.size(); ++i) {
    sql += " WHEN '" + std::string(kCastTypes[i]) + "' THEN " + std::to_string(i + 1);
  }
  return sql + " END";
}

// Returns three comma-separated sort keys without the words ORDER BY, so it can follow other keys.
// A blank role number counts as absent, just like NULL. " 3A " and "3a" both compare as "3a",
// which leaves the character name to decide between them.
std::string role_and_name_order(std::string_view alias) {
  const std::string prefix = alias.empty() ? std::string() : std::string(alias) + ".";
  const std::string role = prefix + "role_number";
  return "CASE WHEN " + role + " IS NULL OR TRIM(" + role + ") = '' THEN 1 ELSE 0 END, LOWER(TRIM(COALESCE(" + role +
         ", ''))), LOWER(" + prefix + "character_name)";
}

namespace {

const std::string kPrincipals = character_select() + " WHERE type = 'principal' ORDER BY " + role_and_name_order();
// The four types are spelled out here as well as in cast_type_rank: a new type has to be added in
// both places to be listed and ranked.
const std::string kExtras = character_select() + " WHERE type IN ('extra', 'stunt', 'double', 'stuntdouble') ORDER BY " +
                            cast_type_rank() + ", " + role_and_name_order();
const std::string kAllInCastOrder = character_select() + " ORDER BY " + cast_type_rank() + ", " + role_and_name_order();
const std::string kById = character_select() + " WHERE id = ?1";
const std::string kOfScene = "SELECT " + column_list<Character>("c") +
                             " FROM character c JOIN scene_character sc ON sc.character_id = c.id WHERE sc.scene_id = ?1 "
                             "ORDER BY " +
                             cast_type_rank("c") + ", " + role_and_name_order("c");

// A null sort position keeps the stored one, but the other columns are overwritten even with null,
// so the caller has to send the whole character and not just the changed fields.
constexpr const char* kUpdateCharacter =
    "UPDATE character SET role_number = ?1, character_name = ?2, actor_name = ?3, type = ?4, quantity = ?5, "
    "sort_position = COALESCE(?6, sort_position), notes = ?7 WHERE id = ?8";

// The position is computed inside the INSERT, so the maximum and the new row are one step. At the
// top of the range the new character shares the largest position instead of leaving the integers,
// which SQLite would store as a real number that no list could read back.
const std::string kInsertCharacter =
    "INSERT INTO character (role_number, character_name, actor_name, type, quantity, sort_position, notes) "
    "VALUES (?1, ?2, ?3, ?4, ?5, "
    "(SELECT MIN(COALESCE(MAX(sort_position), 0), " +
    std::to_string(kMaxSortPosition - 10) + ") + 10 FROM character WHERE type = ?4), ?6)";

constexpr const char* kDeleteCharacter = "DELETE FROM character WHERE id = ?1";

// Upsert rather than replace: replacing would delete the appearance and, through the foreign
// keys, its actor notes and costume assignment.
constexpr const char* kAssignToScene =
    "INSERT INTO scene_character (scene_id, character_id, involvement) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(scene_id, character_id) DO UPDATE SET involvement = excluded.involvement";

constexpr const char* kRemoveFromScene = "DELETE FROM scene_character WHERE scene_id = ?1 AND character_id = ?2";

constexpr const char* kUpdateActorNotes =
    "UPDATE scene_character SET actor_notes = ?1 WHERE scene_id = ?2 AND character_id = ?3";

// The select list is the layout read_appearances expects: story day, scene, then the notes. The
// inner join on story_day drops scenes without a day, which the next statement picks up. Sorting
// by day number brings the scenes of a day together for the grouping in get_character_continuity.
const std::string kContinuityDayScenes =
    "SELECT " + column_list<StoryDay>("sd") + ", " + column_list<Scene>("s") +
    ", sc.actor_notes FROM story_day sd JOIN scene s ON s.story_day_id = sd.id "
    "JOIN scene_character sc ON sc.scene_id = s.id WHERE sc.character_id = ?1 ORDER BY sd.day_number, s.position";
// Offsets into the joined rows, taken from the field counts so that they follow the records when a
// field is added.
constexpr int kDayColumns = static_cast<int>(field_count<StoryDay>());
constexpr int kSceneColumns = static_cast<int>(field_count<Scene>());

const std::string kContinuityUnassignedScenes =
    "SELECT " + column_list<Scene>("s") +
    ", sc.actor_notes FROM scene s JOIN scene_character sc ON sc.scene_id = s.id "
    "WHERE sc.character_id = ?1 AND s.story_day_id IS NULL ORDER BY s.position";

// The co-character statement around its list of scene ids, which is built when it runs.
const std::string kCoCharactersHead = "SELECT sc.scene_id, " + column_list<Character>("c") +
                                      " FROM scene_character sc JOIN character c ON c.id = sc.character_id "
                                      "WHERE sc.scene_id IN (";
// The last placeholder is the character itself, which is left out of its own co-characters. NULLS
// LAST is needed because SQLite otherwise puts nulls first in ascending order.
const std::string kCoCharactersTail =
    ") AND c.id != ? ORDER BY " + cast_type_rank("c") + ", c.sort_position ASC NULLS LAST";

Result<JsonText<std::vector<Character>>> list_in_order(Ctx& ctx, const std::string& sql) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<Character>(sql);
}

// One character by id; a missing row is NotFound.
Result<Character> find_character(Connection& conn, Id id) {
  QY_ASSIGN(Statement st, conn.prepare(kById));
  QY_TRY(st.bind(1, id));
  QY_ASSIGN(bool has_row, st.step());
  if (!has_row) return AppError::not_found();
  return st.read_record<Character>();
}

// A scene of the character with its actor notes, and its story day when it has one.
struct Appearance {
  // Set only when the rows were read with with_day.
  std::optional<StoryDay> story_day;
  Scene scene;
  OptText actor_notes;
};

// with_day has to agree with the select list of `sql`: true when the story day columns come first,
// false when the row starts with the scene. A mismatch would read the scene from the wrong
// columns.
Result<std::vector<Appearance>> read_appearances(Connection& conn, const std::string& sql, Id character_id,
                                                 bool with_day) {
  QY_ASSIGN(Statement st, conn.prepare(sql));
  QY_TRY(st.bind(1, character_id));
  std::vector<Appearance> rows;
  const int scene_col = with_day ? kDayColumns : 0;
  for (;;) {
    QY_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    Appearance row;
    if (with_day) {
      QY_ASSIGN(StoryDay day, st.read_record<StoryDay>(0));
      row.story_day = std::move(day);
    }
    QY_ASSIGN(row.scene, st.read_record<Scene>(scene_col));
    QY_TRY(st.read_column(scene_col + kSceneColumns, row.actor_notes));
    rows.push_back(std::move(row));
  }
  return rows;
}

using CharactersByScene = std::unordered_map<Id, std::vector<Character>>;

// Moves the list out of the map instead of copying it, so a second call for the same scene gives
// an empty list. A scene without co-characters has no entry and gives an empty list too.
std::vector<Character> take(CharactersByScene& map, Id scene_id) {
  auto node = map.extract(scene_id);
  return node ? std::move(node.mapped()) : std::vector<Character>{};
}

}  // namespace

Result<JsonText<std::vector<Character>>> list_principals(Ctx& ctx) { return list_in_order(ctx, kPrincipals); }

Result<JsonText<std::vector<Character>>> list_extras(Ctx& ctx) { return list_in_order(ctx, kExtras); }

Result<JsonText<std::vector<Character>>> list_all_characters(Ctx& ctx) { return list_in_order(ctx, kAllInCastOrder); }

Result<JsonText<std::vector<Character>>> list_scene_characters(Ctx& ctx, Id scene_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<Character>(kOfScene, scene_id);
}

Result<Character> upsert_character(Ctx& ctx, CharacterInput input) {
  // Checked before the connection is taken. Both limits themselves are accepted, and an absent
  // position passes.
  if (input.sort_position && (*input.sort_position > kMaxSortPosition || *input.sort_position < -kMaxSortPosition)) {
    return AppError::validation("sort_position_out_of_range", "Sort position must be between " +
                                                                  std::to_string(-kMaxSortPosition) + " and " +
                                                                  std::to_string(kMaxSortPosition));
  }
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  // This default serves updates too: leaving the quantity out sets an existing character's
  // quantity to 1.
  const std::int64_t quantity = input.quantity.value_or(1);
  if (input.id) {
    QY_ASSIGN(std::int64_t changed,
              conn.execute(kUpdateCharacter, input.role_number, input.character_name, input.actor_name,
                           input.character_type, quantity, input.sort_position, input.notes, *input.id));
    // SQLite counts matched rows even when the values stay the same, so zero means that no
    // character has this id.
    if (changed == 0) return AppError::not_found();
    return find_character(conn, *input.id);
  }
  // input.sort_position is not passed on, as the insert computes its own from the characters of
  // the same type. With a largest position of 40 the new one gets 50; for the first of its type
  // MAX is NULL, which becomes 0 and gives 10.
  QY_TRY(conn.execute(kInsertCharacter, input.role_number, input.character_name, input.actor_name,
                      input.character_type, quantity, input.notes));
  return find_character(conn, conn.last_insert_rowid());
}

Result<Unit> delete_character(Ctx& ctx, Id id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(std::int64_t deleted, guard->execute(kDeleteCharacter, id));
  if (deleted == 0) return AppError::not_found();
  return Unit{};
}

Result<Unit> assign_character_to_scene(Ctx& ctx, Id scene_id, Id character_id, OptText involvement) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  // Assigning a character who is already in the scene succeeds and overwrites the involvement,
  // also with null; the actor notes stay.
  QY_TRY(guard->execute(kAssignToScene, scene_id, character_id, involvement));
  return Unit{};
}

Result<Unit> remove_character_from_scene(Ctx& ctx, Id scene_id, Id character_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  // The row count is not looked at, so removing a character who is not in the scene succeeds.
  QY_TRY(guard->execute(kRemoveFromScene, scene_id, character_id));
  return Unit{};
}

Result<Unit> update_actor_notes(Ctx& ctx, Id scene_id, Id character_id, OptText actor_notes) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(std::int64_t changed, guard->execute(kUpdateActorNotes, actor_notes, scene_id, character_id));
  // Notes live on the appearance, so the character has to be assigned to the scene first.
  if (changed == 0) return AppError::not_found();
  return Unit{};
}

// Four statements however many scenes there are: the character, its scenes with a story day, its
// scenes without one, and the other characters of all those scenes at once.
Result<CharacterContinuity> get_character_continuity(Ctx& ctx, Id character_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();

  CharacterContinuity result;
  // Read first, so an unknown id ends as NotFound and not as a character without scenes.
  QY_ASSIGN(result.character, find_character(conn, character_id));
  QY_ASSIGN(auto day_rows, read_appearances(conn, kContinuityDayScenes, character_id, true));
  QY_ASSIGN(auto unassigned_rows, read_appearances(conn, kContinuityUnassignedScenes, character_id, false));
  // Without scenes there are no co-characters to look up, and both lists of the result stay empty.
  if (day_rows.empty() && unassigned_rows.empty()) return result;

  std::string sql = kCoCharactersHead;
  const std::size_t scene_count = day_rows.size() + unassigned_rows.size();
  // One placeholder per scene: three scenes give "?,?,?".
  for (std::size_t i = 0; i < scene_count; ++i) sql += i == 0 ? "?" : ",?";
  sql += kCoCharactersTail;

  CharactersByScene co_principals;
  CharactersByScene co_extras;
  {
    QY_ASSIGN(Statement st, conn.prepare(sql));
    int index = 1;
    // Bare placeholders are numbered from left to right, so the scene ids are bound from 1 on and
    // `index` ends one past them. With two scenes on story days and one without, the ids take 1 to
    // 3 and the character takes 4.
    for (const auto* rows : {&day_rows, &unassigned_rows}) {
      for (const Appearance& row : *rows) QY_TRY(st.bind(index++, row.scene.id));
    }
    QY_TRY(st.bind(index, character_id));
    for (;;) {
      QY_ASSIGN(bool has_row, st.step());
      if (!has_row) break;
      Id scene_id = 0;
      QY_TRY(st.read_column(0, scene_id));
      QY_ASSIGN(Character other, st.read_record<Character>(1));
      // The list is chosen before `other` is moved into it, since its type may not be readable
      // afterwards. Whatever is not a principal counts as an extra here.
      auto& lists = other.character_type == "principal" ? co_principals : co_extras;
      lists[scene_id].push_back(std::move(other));
    }
  }

  auto with_co_characters = [&](Appearance& row) {
    // Copied first, because the braced list is evaluated from left to right and moves the scene
    // out before the two lookups need its id.
    const Id scene_id = row.scene.id;
    return SceneWithCoCharacters{std::move(row.scene), std::move(row.actor_notes), take(co_principals, scene_id),
                                 take(co_extras, scene_id)};
  };
  for (Appearance& row : day_rows) {
    // Only the neighbouring row decides whether a new group starts, as the rows come ordered.
    if (result.story_days.empty() || result.story_days.back().story_day.id != row.story_day->id) {
      // Only the first row of a group gives up its story day; the later ones are just compared by
      // id. Rows of days 1, 1 and 2 make two groups, with two scenes and one.
      result.story_days.push_back(StoryDayWithScenes{std::move(*row.story_day), {}});
    }
    result.story_days.back().scenes.push_back(with_co_characters(row));
  }
  result.unassigned_scenes.reserve(unassigned_rows.size());
  for (Appearance& row : unassigned_rows) result.unassigned_scenes.push_back(with_co_characters(row));
  return result;
}

}  // namespace quillory::commands::characters
