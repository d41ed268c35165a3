// Characters (principals and extras), their scene memberships with actor notes, and continuity.
#pragma once

#include "context.h"

namespace quillory::commands::characters {

inline constexpr const char* kCharacterSelect =
    "SELECT id, role_number, character_name, actor_name, type, quantity, sort_position, notes FROM character";

Result<JsonText<std::vector<Character>>> list_principals(Ctx& ctx);
Result<JsonText<std::vector<Character>>> list_extras(Ctx& ctx);
Result<JsonText<std::vector<Character>>> list_all_characters(Ctx& ctx);
Result<Character> upsert_character(Ctx& ctx, CharacterInput input);
Result<Unit> delete_character(Ctx& ctx, Id id);
Result<Unit> assign_character_to_scene(Ctx& ctx, Id scene_id, Id character_id, OptText involvement);
Result<Unit> remove_character_from_scene(Ctx& ctx, Id scene_id, Id character_id);
Result<JsonText<std::vector<Character>>> list_scene_characters(Ctx& ctx, Id scene_id);
Result<CharacterContinuity> get_character_continuity(Ctx& ctx, Id character_id);
Result<Unit> update_actor_notes(Ctx& ctx, Id scene_id, Id character_id, OptText actor_notes);

}  // namespace quillory::commands::characters
