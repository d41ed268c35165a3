// Not built yet: every command answers that it is not implemented.
#include "commands/locations.h"

namespace quillory::commands::locations {

Result<std::vector<Location>> list_locations(Ctx& /*ctx*/) {
  return AppError::message("not implemented: list_locations");
}

Result<std::vector<LocationDetail>> list_all_location_details(Ctx& /*ctx*/) {
  return AppError::message("not implemented: list_all_location_details");
}

Result<Location> create_location(Ctx& /*ctx*/, std::string /*name*/, OptText /*notes*/) {
  return AppError::message("not implemented: create_location");
}

Result<Location> update_location(Ctx& /*ctx*/, Id /*id*/, std::string /*name*/, OptText /*notes*/) {
  return AppError::message("not implemented: update_location");
}

Result<Unit> delete_location(Ctx& /*ctx*/, Id /*id*/) {
  return AppError::message("not implemented: delete_location");
}

Result<std::vector<LocationDetail>> list_location_details(Ctx& /*ctx*/, Id /*location_id*/) {
  return AppError::message("not implemented: list_location_details");
}

Result<LocationDetail> create_location_detail(Ctx& /*ctx*/, Id /*location_id*/, std::string /*name*/) {
  return AppError::message("not implemented: create_location_detail");
}

Result<LocationDetail> update_location_detail(Ctx& /*ctx*/, Id /*id*/, std::string /*name*/) {
  return AppError::message("not implemented: update_location_detail");
}

Result<Unit> delete_location_detail(Ctx& /*ctx*/, Id /*id*/) {
  return AppError::message("not implemented: delete_location_detail");
}

Result<ResolvedSceneLocation> resolve_scene_location(Ctx& /*ctx*/, std::string /*name*/, OptText /*detail_name*/) {
  return AppError::message("not implemented: resolve_scene_location");
}

}  // namespace quillory::commands::locations
