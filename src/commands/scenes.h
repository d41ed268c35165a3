// Scenes of the breakdown: listing, insertion at a place, editing, reordering, deletion.
#pragma once

#include "context.h"

namespace quillory::commands::scenes {

// The base SELECT of the scene table.
const std::string& scene_select();

Result<JsonText<std::vector<Scene>>> list_scenes(Ctx& ctx);
Result<Scene> get_scene(Ctx& ctx, Id id);
// With `input`, the new scene takes its editable fields (as update_scene writes them; its id and
// position are not used), and with `character_ids` those characters, in the insertion's transaction.
Result<Scene> insert_scene_after(Ctx& ctx, OptInt after_id, std::optional<SceneInput> input = std::nullopt,
                                 std::optional<std::vector<Id>> character_ids = std::nullopt);
Result<Scene> update_scene(Ctx& ctx, SceneInput input);
Result<Unit> delete_scene(Ctx& ctx, Id id);
Result<Unit> reorder_scenes(Ctx& ctx, std::vector<Id> ids);
Result<Unit> assign_scene_to_story_day(Ctx& ctx, Id scene_id, OptInt story_day_id);

}  // namespace quillory::commands::scenes
