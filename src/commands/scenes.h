// Scenes of the breakdown: listing, insertion at a place, editing, reordering, deletion.
#pragma once

#include "context.h"

namespace quillory::commands::scenes {

// The base SELECT of the scene table.
const std::string& scene_select();

Result<JsonText<std::vector<Scene>>> list_scenes(Ctx& ctx);
Result<Scene> get_scene(Ctx& ctx, Id id);
Result<Scene> insert_scene_after(Ctx& ctx, OptInt after_id);
Result<Scene> update_scene(Ctx& ctx, SceneInput input);
Result<Unit> delete_scene(Ctx& ctx, Id id);
Result<Unit> reorder_scenes(Ctx& ctx, std::vector<Id> ids);
Result<Unit> assign_scene_to_story_day(Ctx& ctx, Id scene_id, OptInt story_day_id);

}  // namespace quillory::commands::scenes
