// The project overview: story days in order with their scenes and each scene's characters.
#pragma once

#include "context.h"

namespace quillory::commands::overview {

Result<JsonText<ProjectOverview>> get_project_overview(Ctx& ctx);

}  // namespace quillory::commands::overview
