// The application settings commands: the settings as stored, the recent list, the zoom.
#include "commands/app_settings.h"

#include <algorithm>

namespace quillory::commands::app_settings {

// The changing commands load the stored settings, edit that copy, save it and return it, so the
// caller gets the state just written; a failed load or save returns its error instead.
Result<AppSettings> get_app_settings(Ctx& ctx) { return settings::load(ctx.app); }

Result<AppSettings> clear_last_opened(Ctx& ctx) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  s.last_opened_path.reset();
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

Result<AppSettings> remove_recent_project(Ctx& ctx, std::string path) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  std::erase_if(s.recent_projects, [&](const RecentProject& r) { return r.path == path; });
  // The path can be stored in both places, so the last opened one is cleared along with the list
  // entry.
  if (s.last_opened_path == path) s.last_opened_path.reset();
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

Result<AppSettings> set_ui_zoom(Ctx& ctx, std::optional<double> zoom) {
  QY_ASSIGN(AppSettings s, settings::load(ctx.app));
  if (zoom) {
    // A zoom outside the limits is pulled to the nearer one, not refused.
    s.ui_zoom = std::clamp(*zoom, settings::kMinZoom, settings::kMaxZoom);
  } else {
    s.ui_zoom.reset();
  }
  QY_TRY(settings::save(ctx.app, s));
  return s;
}

}  // namespace quillory::commands::app_settings
