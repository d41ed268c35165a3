// Not built yet: every command answers that it is not implemented.
#include "commands/costumes.h"

namespace quillory::commands::costumes {

Result<std::vector<Costume>> list_character_costumes(Ctx& /*ctx*/, Id /*character_id*/) {
  return AppError::message("not implemented: list_character_costumes");
}

Result<std::vector<CostumeAssignment>> list_character_scene_costumes(Ctx& /*ctx*/, Id /*character_id*/) {
  return AppError::message("not implemented: list_character_scene_costumes");
}

Result<std::vector<CostumeWithCharacter>> list_scene_costumes(Ctx& /*ctx*/, Id /*scene_id*/) {
  return AppError::message("not implemented: list_scene_costumes");
}

Result<std::vector<SceneWithCostumeNotes>> list_costume_scenes(Ctx& /*ctx*/, Id /*costume_id*/) {
  return AppError::message("not implemented: list_costume_scenes");
}

Result<Costume> upsert_costume(Ctx& /*ctx*/, CostumeInput /*input*/) {
  return AppError::message("not implemented: upsert_costume");
}

Result<Unit> delete_costume(Ctx& /*ctx*/, Id /*id*/) {
  return AppError::message("not implemented: delete_costume");
}

Result<Unit> set_scene_character_costume(Ctx& /*ctx*/, Id /*scene_id*/, Id /*costume_id*/) {
  return AppError::message("not implemented: set_scene_character_costume");
}

Result<Unit> remove_costume_from_scene(Ctx& /*ctx*/, Id /*scene_id*/, Id /*costume_id*/) {
  return AppError::message("not implemented: remove_costume_from_scene");
}

Result<Unit> update_costume_assignment(Ctx& /*ctx*/, Id /*scene_id*/, Id /*costume_id*/, OptText /*notes*/) {
  return AppError::message("not implemented: update_costume_assignment");
}

Result<Unit> set_costume_assignment_visibility(Ctx& /*ctx*/, Id /*scene_id*/, Id /*costume_id*/, bool /*show_in_costume_sheet*/) {
  return AppError::message("not implemented: set_costume_assignment_visibility");
}

}  // namespace quillory::commands::costumes
