// Each character's wardrobe, and the costume plan: the one costume a character wears in a scene it
// appears in, with notes and whether the scene shows on the costume sheet.
#include "commands/costumes.h"

#include <sqlite3.h>

#include <string>

#include "commands/characters.h"

namespace quillory::commands::costumes {
namespace {

// Keeps costumes and their assignments to scenes in two tables and reads them back joined with
// characters or scenes. A costume belongs to one character from its creation on, and the
// assignment commands rely on that: they take a scene and a costume, and the character follows
// from the costume's owner. costume_owner supplies that owner both for the edit check and for
// assigning. The database's foreign key decides whether the character is in the scene, and its
// refusal is translated into a message of this module. Assigning has to come before notes or
// visibility can be changed.
const std::string kCostumeSelect = select_from<Costume>("costume");

constexpr const char* kCostumeOwner = "SELECT character_id FROM costume WHERE id = ?1";
constexpr const char* kCharacterExists = "SELECT COUNT(*) FROM character WHERE id = ?1";
constexpr const char* kUpdateCostume = "UPDATE costume SET name = ?1, description = ?2, notes = ?3 WHERE id = ?4";
constexpr const char* kInsertCostume =
    "INSERT INTO costume (character_id, name, description, notes) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kDeleteCostume = "DELETE FROM costume WHERE id = ?1";

// A second costume for the same character and scene replaces the first in place: the notes and
// the visibility belong to the character's look in that scene and stay.
constexpr const char* kAssignCostume =
    "INSERT INTO scene_character_costume (scene_id, character_id, costume_id, notes, show_in_costume_sheet) "
    "VALUES (?1, ?2, ?3, NULL, 1) ON CONFLICT(scene_id, character_id) DO UPDATE SET costume_id = excluded.costume_id";
// The costume id is part of the condition, so a call that names a costume since replaced in that
// scene leaves the current assignment alone.
constexpr const char* kRemoveCostume = "DELETE FROM scene_character_costume WHERE scene_id = ?1 AND costume_id = ?2";
constexpr const char* kUpdateAssignmentNotes =
    "UPDATE scene_character_costume SET notes = ?1 WHERE scene_id = ?2 AND costume_id = ?3";
constexpr const char* kUpdateAssignmentVisibility =
    "UPDATE scene_character_costume SET show_in_costume_sheet = ?1 WHERE scene_id = ?2 AND costume_id = ?3";

const std::string kCharacterAssignments =
    select_from<CostumeAssignment>("scene_character_costume") + " WHERE character_id = ?1";

// list_scene_costumes reads this select list by position: costume, character, notes, visibility.
// The order of the columns and the offsets there have to change together.
const std::string kSceneCostumes =
    "SELECT " + column_list<Costume>("cos") + ", " + column_list<Character>("c") +
    ", scc.notes, scc.show_in_costume_sheet "
    "FROM scene_character_costume scc JOIN costume cos ON cos.id = scc.costume_id "
    "JOIN character c ON c.id = scc.character_id WHERE scc.scene_id = ?1 ORDER BY " +
    characters::cast_type_rank("c") + ", " + characters::role_and_name_order("c") + ", LOWER(cos.name)";
constexpr int kCostumeColumns = static_cast<int>(field_count<Costume>());
constexpr int kCharacterColumns = static_cast<int>(field_count<Character>());

// The left join keeps scenes without a story day. The CASE puts them last, where SQLite would
// otherwise sort their null day number first.
const std::string kCostumeScenes =
    "SELECT " + column_list<Scene>("s") +
    ", scc.notes, scc.show_in_costume_sheet "
    "FROM scene_character_costume scc JOIN scene s ON s.id = scc.scene_id "
    "LEFT JOIN story_day sd ON sd.id = s.story_day_id WHERE scc.costume_id = ?1 "
    "ORDER BY CASE WHEN sd.day_number IS NULL THEN 1 ELSE 0 END, sd.day_number, s.position";
constexpr int kSceneColumns = static_cast<int>(field_count<Scene>());

// The refusals of these commands, sent as ValidationFailed with their code and message.
struct Refusal {
  const char* code;
  const char* message;
};
constexpr Refusal kCharacterImmutable{"costume_character_immutable",
                                      "A costume's character cannot be changed after creation"};
constexpr Refusal kCostumeNotFound{"costume_not_found", "Costume does not exist"};
constexpr Refusal kCharacterNotInScene{"costume_character_not_in_scene",
                                       "Cannot assign costume: its character is not in this scene"};

// The code is meant for programs to tell refusals apart, the message for people.
AppError refuse(const Refusal& refusal) { return AppError::validation(refusal.code, refusal.message); }

// The owner of a costume, or none when no costume has that id.
Result<OptInt> costume_owner(Connection& conn, Id costume_id) {
  QY_ASSIGN(Statement st, conn.prepare(kCostumeOwner));
  QY_TRY(st.bind(1, costume_id));
  QY_ASSIGN(bool has_row, st.step());
  // No row is an ordinary result here and not an error, because the callers answer it differently:
  // upsert_costume with NotFound, set_scene_character_costume with a refusal.
  if (!has_row) return OptInt{};
  Id owner = 0;
  QY_TRY(st.read_column(0, owner));
  return OptInt{owner};
}

Result<Costume> find_costume(Connection& conn, Id id) {
  QY_ASSIGN(Statement st, conn.prepare(kCostumeSelect + " WHERE id = ?1"));
  QY_TRY(st.bind(1, id));
  QY_ASSIGN(bool has_row, st.step());
  if (!has_row) return AppError::not_found();
  return st.read_record<Costume>();
}

}  // namespace

Result<JsonText<std::vector<Costume>>> list_character_costumes(Ctx& ctx, Id character_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  // The id settles the order of costumes whose names differ only in ASCII case or not at all.
  return guard->query_json<Costume>(kCostumeSelect + " WHERE character_id = ?1 ORDER BY LOWER(name), id",
                                   character_id);
}

Result<Costume> upsert_costume(Ctx& ctx, CostumeInput input) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  if (input.id) {
    QY_ASSIGN(OptInt owner, costume_owner(conn, *input.id));
    if (!owner) return AppError::not_found();
    // A different character is refused, not silently ignored: the update statement does not touch
    // character_id, so the caller would otherwise believe that the costume had moved.
    if (*owner != input.character_id) return refuse(kCharacterImmutable);
    QY_ASSIGN(std::int64_t changed, conn.execute(kUpdateCostume, input.name, input.description, input.notes, *input.id));
    if (changed == 0) return AppError::not_found();
    return find_costume(conn, *input.id);
  }
  // Looked up before the insert, so an unknown character is reported as NotFound and not as a
  // failed statement.
  QY_ASSIGN(std::int64_t owners, conn.query_value<std::int64_t>(kCharacterExists, input.character_id));
  if (owners == 0) return AppError::not_found();
  QY_TRY(conn.execute(kInsertCostume, input.character_id, input.name, input.description, input.notes));
  // The row is read back, so the caller gets the id and values as the database stored them.
  return find_costume(conn, conn.last_insert_rowid());
}

Result<Unit> delete_costume(Ctx& ctx, Id id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(std::int64_t deleted, guard->execute(kDeleteCostume, id));
  if (deleted == 0) return AppError::not_found();
  return Unit{};
}

Result<Unit> set_scene_character_costume(Ctx& ctx, Id scene_id, Id costume_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  // The owner comes from the costume and not from the caller, so a costume cannot be assigned to a
  // character it does not belong to.
  QY_ASSIGN(OptInt owner, costume_owner(conn, costume_id));
  if (!owner) return refuse(kCostumeNotFound);
  QY_ASSIGN(Statement st, conn.prepare(kAssignCostume));
  QY_TRY(st.bind_all(scene_id, *owner, costume_id));
  // Kept as a result, not passed straight on with QY_TRY, because the kind of failure has to be
  // examined first.
  auto done = st.run();
  // SQLite's extended error code describes the most recent call on the connection, so it has to be
  // read before another statement runs there. Failures other than a foreign key violation go back
  // unchanged.
  if (!done.ok()) {
    // The membership is the foreign key's parent: the database itself refuses a character (or a
    // scene) that the scene does not have.
    if (sqlite3_extended_errcode(conn.handle()) == SQLITE_CONSTRAINT_FOREIGNKEY) {
      return refuse(kCharacterNotInScene);
    }
    return std::move(done).error();
  }
  return Unit{};
}

Result<Unit> remove_costume_from_scene(Ctx& ctx, Id scene_id, Id costume_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  // Removing a costume that the scene does not have succeeds, as the row count is ignored.
  QY_TRY(guard->execute(kRemoveCostume, scene_id, costume_id));
  return Unit{};
}

Result<Unit> update_costume_assignment(Ctx& ctx, Id scene_id, Id costume_id, OptText notes) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(std::int64_t changed, guard->execute(kUpdateAssignmentNotes, notes, scene_id, costume_id));
  // Zero rows means that this costume is not assigned in this scene; no assignment is created for
  // the notes. Null notes clear the stored ones.
  if (changed == 0) return AppError::not_found();
  return Unit{};
}

Result<Unit> set_costume_assignment_visibility(Ctx& ctx, Id scene_id, Id costume_id, bool show_in_costume_sheet) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(std::int64_t changed,
            guard->execute(kUpdateAssignmentVisibility, show_in_costume_sheet, scene_id, costume_id));
  // As with the notes, the assignment has to exist; a new one starts out visible.
  if (changed == 0) return AppError::not_found();
  return Unit{};
}

// Gives the bare assignments across scenes, in no promised order, as the statement has no ORDER
// BY.
Result<JsonText<std::vector<CostumeAssignment>>> list_character_scene_costumes(Ctx& ctx, Id character_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<CostumeAssignment>(kCharacterAssignments, character_id);
}

Result<std::vector<CostumeWithCharacter>> list_scene_costumes(Ctx& ctx, Id scene_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(Statement st, guard->prepare(kSceneCostumes));
  QY_TRY(st.bind(1, scene_id));
  std::vector<CostumeWithCharacter> rows;
  for (;;) {
    QY_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    CostumeWithCharacter row;
    QY_ASSIGN(row.costume, st.read_record<Costume>(0));
    // The character starts right after the costume's columns, and the two assignment values follow
    // both records.
    QY_ASSIGN(row.character, st.read_record<Character>(kCostumeColumns));
    QY_TRY(st.read_column(kCostumeColumns + kCharacterColumns, row.notes));
    QY_TRY(st.read_column(kCostumeColumns + kCharacterColumns + 1, row.show_in_costume_sheet));
    rows.push_back(std::move(row));
  }
  return rows;
}

// An unknown costume and one that no scene uses both give an empty list, not NotFound.
Result<std::vector<SceneWithCostumeNotes>> list_costume_scenes(Ctx& ctx, Id costume_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(Statement st, guard->prepare(kCostumeScenes));
  QY_TRY(st.bind(1, costume_id));
  std::vector<SceneWithCostumeNotes> rows;
  for (;;) {
    QY_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    SceneWithCostumeNotes row;
    QY_ASSIGN(row.scene, st.read_record<Scene>(0));
    // The story day is joined only for sorting and is not selected, so the assignment values
    // follow the scene directly.
    QY_TRY(st.read_column(kSceneColumns, row.notes));
    QY_TRY(st.read_column(kSceneColumns + 1, row.show_in_costume_sheet));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quillory::commands::costumes
