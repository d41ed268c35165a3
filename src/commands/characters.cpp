// Not built yet: every command answers that it is not implemented.
#include "commands/characters.h"

namespace quillory::commands::characters {

Result<std::vector<Character>> list_principals(Ctx& /*ctx*/) {
  return AppError::message("not implemented: list_principals");
}

Result<std::vector<Character>> list_extras(Ctx& /*ctx*/) {
  return AppError::message("not implemented: list_extras");
}

Result<std::vector<Character>> list_all_characters(Ctx& /*ctx*/) {
  return AppError::message("not implemented: list_all_characters");
}

Result<Character> upsert_character(Ctx& /*ctx*/, CharacterInput /*input*/) {
  return AppError::message("not implemented: upsert_character");
}

Result<Unit> delete_character(Ctx& /*ctx*/, Id /*id*/) {
  return AppError::message("not implemented: delete_character");
}

Result<Unit> assign_character_to_scene(Ctx& /*ctx*/, Id /*scene_id*/, Id /*character_id*/, OptText /*involvement*/) {
  return AppError::message("not implemented: assign_character_to_scene");
}

Result<Unit> remove_character_from_scene(Ctx& /*ctx*/, Id /*scene_id*/, Id /*character_id*/) {
  return AppError::message("not implemented: remove_character_from_scene");
}

Result<std::vector<Character>> list_scene_characters(Ctx& /*ctx*/, Id /*scene_id*/) {
  return AppError::message("not implemented: list_scene_characters");
}

Result<CharacterContinuity> get_character_continuity(Ctx& /*ctx*/, Id /*character_id*/) {
  return AppError::message("not implemented: get_character_continuity");
}

Result<Unit> update_actor_notes(Ctx& /*ctx*/, Id /*scene_id*/, Id /*character_id*/, OptText /*actor_notes*/) {
  return AppError::message("not implemented: update_actor_notes");
}

}  // namespace quillory::commands::characters
