// Per-project view and print options, kept as one JSON text inside the project file.
#pragma once

#include "context.h"

namespace quillory::commands::project_settings {

Result<ProjectSettings> get_project_settings(Ctx& ctx);
Result<Unit> set_project_settings(Ctx& ctx, ProjectSettings settings);

// Reads the stored text; anything that does not read gives the defaults.
ProjectSettings parse_stored(const std::string& text);

}  // namespace quillory::commands::project_settings
