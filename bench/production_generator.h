// Builds a production of a given size through the command set, as the interface would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib.h"

namespace quillory::bench {

struct ProductionSize {
  int story_days = 40;
  int scenes = 5000;
  int locations = 300;
  int details_per_location = 3;
  int principals = 200;
  int extras = 200;
  int stunts = 40;
  int doubles = 30;
  int stunt_doubles = 30;
  int characters_per_scene = 5;
  int costumes_per_character = 4;
  int assignments_per_scene = 3;
};

struct Production {
  std::vector<std::int64_t> story_day_ids, scene_ids, character_ids, costume_ids, location_ids;
};

// Creates the project at `path` (replacing any file there), leaves it open in `core` and fills it.
// Throws std::runtime_error naming the command that failed.
Production generate_production(Core& core, const std::string& path, const ProductionSize& size = {});

// Calls a command that must succeed and returns its parsed result.
Json must(Core& core, std::string_view command, const Json& args);

}  // namespace quillory::bench
