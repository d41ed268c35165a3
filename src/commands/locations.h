// Locations and their details, including find-or-create by name for scene editing.
#pragma once

#include "context.h"

namespace quillory::commands::locations {

// Declares the calls that list, create, update and delete locations and their details; the lists
// come back as JSON text already written out, while create and update return the single record as
// a typed value.
Result<JsonText<std::vector<Location>>> list_locations(Ctx& ctx);
Result<JsonText<std::vector<LocationDetail>>> list_all_location_details(Ctx& ctx);
Result<Location> create_location(Ctx& ctx, std::string name, OptText notes);
Result<Location> update_location(Ctx& ctx, Id id, std::string name, OptText notes);
Result<Unit> delete_location(Ctx& ctx, Id id);
Result<JsonText<std::vector<LocationDetail>>> list_location_details(Ctx& ctx, Id location_id);
Result<LocationDetail> create_location_detail(Ctx& ctx, Id location_id, std::string name);
// Takes no location id, so a caller cannot ask here for the detail to move to another location.
Result<LocationDetail> update_location_detail(Ctx& ctx, Id id, std::string name);
Result<Unit> delete_location_detail(Ctx& ctx, Id id);
// Works from names where the other calls take ids; the detail name may be absent, for a scene that
// names only a location.
Result<ResolvedSceneLocation> resolve_scene_location(Ctx& ctx, std::string name, OptText detail_name);

}  // namespace quillory::commands::locations
