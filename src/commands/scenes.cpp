// Scenes of the breakdown. Positions are sparse: an insertion takes the slot after its anchor and
// moves later scenes up by 2, so it never renumbers; only a full reorder writes 10, 20, 30, ...
// Updates and deletions also prune automatically created locations that no scene uses any more.
// A scene may be inserted with its fields and characters in the same transaction, so a page or
// process that goes away between two requests never leaves an empty scene behind.
#include "commands/scenes.h"

#include <array>

#include "text.h"

namespace quillory::commands::scenes {

const std::string& scene_select() {
  static const std::string sql = select_from<Scene>("scene");
  return sql;
}

namespace {

const std::string kSelectById = scene_select() + " WHERE id = ?1";
const std::string kSelectInOrder = scene_select() + " ORDER BY position ASC";

constexpr const char* kAnchorPosition = "SELECT position FROM scene WHERE id = ?1";
constexpr const char* kLastPosition = "SELECT COALESCE(MAX(position), 0) FROM scene";
// The shift by 2 leaves a free slot behind the new scene for the next insertion at the same place.
constexpr const char* kShiftAfter = "UPDATE scene SET position = position + 2 WHERE position > ?1";
constexpr const char* kInsertEmpty =
    "INSERT INTO scene (scene_number, position, created_at) VALUES ('', ?1, datetime('now'))";
constexpr const char* kUpdate =
    "UPDATE scene SET scene_number = ?1, story_day_id = ?2, title = ?3, synopsis = ?4, notes = ?5, "
    "location_id = ?6, location_detail_id = ?7, int_ext = ?8, time_of_day = ?9, weather = ?10, "
    "baseline_condition = ?11, page_count = ?12, shooting_date = ?13, episode = ?14 WHERE id = ?15";
constexpr const char* kAddCharacter =
    "INSERT INTO scene_character (scene_id, character_id) VALUES (?1, ?2) ON CONFLICT(scene_id, character_id) DO NOTHING";
constexpr const char* kDelete = "DELETE FROM scene WHERE id = ?1";
constexpr const char* kSetPosition = "UPDATE scene SET position = ?1 WHERE id = ?2";
constexpr const char* kSetStoryDay = "UPDATE scene SET story_day_id = ?1 WHERE id = ?2";

// Details go first, so a location whose only details were unused automatic ones goes in the same run.
constexpr std::array<const char*, 2> kPruneAutoCreated = {
    "DELETE FROM location_detail WHERE auto_created = 1 AND id NOT IN "
    "(SELECT location_detail_id FROM scene WHERE location_detail_id IS NOT NULL)",
    "DELETE FROM location WHERE auto_created = 1 AND id NOT IN "
    "(SELECT location_id FROM scene WHERE location_id IS NOT NULL) AND id NOT IN (SELECT location_id FROM location_detail)",
};

constexpr std::int64_t kReorderStep = 10;

// A blank episode means none, so the episode filter and sort treat the scene as having none.
OptText normalise_episode(const OptText& episode) {
  if (!episode) return std::nullopt;
  std::string trimmed = trim_white_space(*episode);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// The one writer of a scene's editable fields; position and creation time are never written.
Status write_fields(Connection& conn, Id id, const SceneInput& input) {
  QY_TRY(conn.execute(kUpdate, input.scene_number, input.story_day_id, input.title, input.synopsis, input.notes,
                      input.location_id, input.location_detail_id, input.int_ext, input.time_of_day, input.weather,
                      input.baseline_condition, input.page_count, input.shooting_date,
                      normalise_episode(input.episode), id));
  return ok_status();
}

Status prune_auto_created_locations(Connection& conn) {
  for (const char* sql : kPruneAutoCreated) QY_TRY(conn.execute(sql));
  return ok_status();
}

}  // namespace

Result<JsonText<std::vector<Scene>>> list_scenes(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<Scene>(kSelectInOrder);
}

Result<Scene> get_scene(Ctx& ctx, Id id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  auto scene = guard->query_one<Scene>(kSelectById, id);
  if (!scene.ok() && is_no_rows(scene.error())) return AppError::not_found();
  return scene;
}

Result<Scene> insert_scene_after(Ctx& ctx, OptInt after_id, std::optional<SceneInput> input,
                                 std::optional<std::vector<Id>> character_ids) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  QY_ASSIGN(Transaction tx, Transaction::begin(conn));
  // An unknown anchor is the database layer's "Query returned no rows"; the rollback undoes nothing yet.
  QY_ASSIGN(const std::int64_t anchor, after_id ? conn.query_value<std::int64_t>(kAnchorPosition, *after_id)
                                                : conn.query_value<std::int64_t>(kLastPosition));
  QY_TRY(conn.execute(kShiftAfter, anchor));
  QY_TRY(conn.execute(kInsertEmpty, anchor + 1));
  const Id id = conn.last_insert_rowid();
  // A field or character the database refuses rolls back the scene itself: none is left half made.
  if (input) QY_TRY(write_fields(conn, id, *input));
  for (const Id character_id : character_ids.value_or(std::vector<Id>{})) {
    QY_TRY(conn.execute(kAddCharacter, id, character_id));
  }
  QY_ASSIGN(Scene scene, conn.query_one<Scene>(kSelectById, id));
  QY_TRY(tx.commit());
  return scene;
}

Result<Scene> update_scene(Ctx& ctx, SceneInput input) {
  if (!input.id) return AppError::message("Missing id");
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  QY_TRY(write_fields(conn, *input.id, input));
  // Read before pruning: the pruning never removes what this scene refers to.
  QY_ASSIGN(Scene scene, conn.query_one<Scene>(kSelectById, *input.id));
  QY_TRY(prune_auto_created_locations(conn));
  return scene;
}

Result<Unit> delete_scene(Ctx& ctx, Id id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  QY_TRY(conn.execute(kDelete, id));
  QY_TRY(prune_auto_created_locations(conn));
  return Unit{};
}

Result<Unit> reorder_scenes(Ctx& ctx, std::vector<Id> ids) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_TRY(renumber_in_order(guard.conn(), kSetPosition, ids, kReorderStep));
  return Unit{};
}

Result<Unit> assign_scene_to_story_day(Ctx& ctx, Id scene_id, OptInt story_day_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_TRY(guard->execute(kSetStoryDay, story_day_id, scene_id));
  return Unit{};
}

}  // namespace quillory::commands::scenes
