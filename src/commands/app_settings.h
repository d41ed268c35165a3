// The application settings commands: the settings as stored, the recent list, the zoom.
#pragma once

#include "context.h"

namespace quillory::commands::app_settings {

Result<AppSettings> get_app_settings(Ctx& ctx);
Result<AppSettings> clear_last_opened(Ctx& ctx);
Result<AppSettings> remove_recent_project(Ctx& ctx, std::string path);
Result<AppSettings> set_ui_zoom(Ctx& ctx, std::optional<double> zoom);

}  // namespace quillory::commands::app_settings
