// Scenes of the breakdown: listing, insertion at a place, editing, reordering, deletion.
#pragma once

#include "context.h"

namespace quillory::commands::scenes {

inline constexpr const char* kSceneSelect =
    "SELECT id, scene_number, story_day_id, position, title, synopsis, notes, location_id, location_detail_id, "
    "int_ext, time_of_day, weather, baseline_condition, page_count, shooting_date, episode, created_at FROM scene";

Result<JsonText<std::vector<Scene>>> list_scenes(Ctx& ctx);
Result<Scene> get_scene(Ctx& ctx, Id id);
Result<Scene> insert_scene_after(Ctx& ctx, OptInt after_id);
Result<Scene> update_scene(Ctx& ctx, SceneInput input);
Result<Unit> delete_scene(Ctx& ctx, Id id);
Result<Unit> reorder_scenes(Ctx& ctx, std::vector<Id> ids);
Result<Unit> assign_scene_to_story_day(Ctx& ctx, Id scene_id, OptInt story_day_id);

}  // namespace quillory::commands::scenes
