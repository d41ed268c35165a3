// Per-project settings: one JSON text in row 1 of project_settings; unreadable text reads as defaults.
#include "commands/project_settings.h"

namespace quillory::commands::project_settings {

ProjectSettings parse_stored(const std::string& text) {
  std::string error;
  ProjectSettings settings;
  auto json = parse_json_unique_keys(text, error);
  // A true result from read_with_defaults means failure here. The return builds a fresh
  // ProjectSettings, so nothing already read into settings survives a failed read.
  if (!json || read_with_defaults(*json, settings)) return ProjectSettings{};
  return settings;
}

Result<ProjectSettings> get_project_settings(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  // Row 1 must exist: bad text gives defaults, but a missing row is an error. The schema steps
  // insert it at open.
  QY_ASSIGN(std::string text,
            guard->query_value<std::string>("SELECT settings_json FROM project_settings WHERE id = 1"));
  return parse_stored(text);
}

Result<Unit> set_project_settings(Ctx& ctx, ProjectSettings settings) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_TRY(guard->execute("INSERT OR REPLACE INTO project_settings (id, settings_json) VALUES (1, ?1)",
                        to_json_text(settings)));
  return Unit{};
}

}  // namespace quillory::commands::project_settings
