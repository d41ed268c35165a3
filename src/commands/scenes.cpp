// Not built yet: every command answers that it is not implemented.
#include "commands/scenes.h"

namespace quillory::commands::scenes {

Result<std::vector<Scene>> list_scenes(Ctx& /*ctx*/) {
  return AppError::message("not implemented: list_scenes");
}

Result<Scene> get_scene(Ctx& /*ctx*/, Id /*id*/) {
  return AppError::message("not implemented: get_scene");
}

Result<Scene> insert_scene_after(Ctx& /*ctx*/, OptInt /*after_id*/) {
  return AppError::message("not implemented: insert_scene_after");
}

Result<Scene> update_scene(Ctx& /*ctx*/, SceneInput /*input*/) {
  return AppError::message("not implemented: update_scene");
}

Result<Unit> delete_scene(Ctx& /*ctx*/, Id /*id*/) {
  return AppError::message("not implemented: delete_scene");
}

Result<Unit> reorder_scenes(Ctx& /*ctx*/, std::vector<Id> /*ids*/) {
  return AppError::message("not implemented: reorder_scenes");
}

Result<Unit> assign_scene_to_story_day(Ctx& /*ctx*/, Id /*scene_id*/, OptInt /*story_day_id*/) {
  return AppError::message("not implemented: assign_scene_to_story_day");
}

}  // namespace quillory::commands::scenes
