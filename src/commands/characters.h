// Characters (principals and extras), their scene memberships with actor notes, and continuity.
#pragma once

#include "context.h"

namespace quillory::commands::characters {

// The base SELECT of the character table.
const std::string& character_select();

// The cast order of the types (principal, extra, stunt, double, stuntdouble) as a number to sort
// by, for the character table under `alias` (unqualified when none is given).
std::string cast_type_rank(std::string_view alias = {});
// The order within a type: role numbers before their absence, compared trimmed with ASCII case
// folded (so "10" sorts before "2"; the interface applies its natural order on top), then names.
std::string role_and_name_order(std::string_view alias = {});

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
