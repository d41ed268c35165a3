// Costumes of a character's wardrobe and the one costume a character wears in a scene.
#pragma once

#include "context.h"

namespace quillory::commands::costumes {

// Commands for a character's costumes and for their use in scenes. An assignment is addressed by
// scene and costume; the character is implied, as a costume keeps its owner. Assign a costume
// before setting its notes or visibility, which report NotFound without an assignment, while
// removing an absent one succeeds.
Result<JsonText<std::vector<Costume>>> list_character_costumes(Ctx& ctx, Id character_id);
Result<JsonText<std::vector<CostumeAssignment>>> list_character_scene_costumes(Ctx& ctx, Id character_id);
Result<std::vector<CostumeWithCharacter>> list_scene_costumes(Ctx& ctx, Id scene_id);
Result<std::vector<SceneWithCostumeNotes>> list_costume_scenes(Ctx& ctx, Id costume_id);
Result<Costume> upsert_costume(Ctx& ctx, CostumeInput input);
Result<Unit> delete_costume(Ctx& ctx, Id id);
Result<Unit> set_scene_character_costume(Ctx& ctx, Id scene_id, Id costume_id);
Result<Unit> remove_costume_from_scene(Ctx& ctx, Id scene_id, Id costume_id);
Result<Unit> update_costume_assignment(Ctx& ctx, Id scene_id, Id costume_id, OptText notes);
Result<Unit> set_costume_assignment_visibility(Ctx& ctx, Id scene_id, Id costume_id, bool show_in_costume_sheet);

}  // namespace quillory::commands::costumes
