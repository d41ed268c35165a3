// Project files (create, open, close, rename, duplicate), the overview, the application settings
// commands and the PDF and export-folder commands.
#pragma once

#include "context.h"

namespace quillory::commands::project {

Result<ProjectMeta> create_project(Ctx& ctx, std::string path, std::string title);
Result<ProjectMeta> open_project(Ctx& ctx, std::string path);
Result<Unit> close_project(Ctx& ctx);
Result<ProjectMeta> rename_project(Ctx& ctx, std::string path, std::string new_title);
Result<ProjectMeta> duplicate_project_file(Ctx& ctx, std::string src_path, std::string dst_path, std::string new_title);

Result<AppSettings> get_app_settings(Ctx& ctx);
Result<AppSettings> clear_last_opened(Ctx& ctx);
Result<AppSettings> remove_recent_project(Ctx& ctx, std::string path);
Result<AppSettings> set_ui_zoom(Ctx& ctx, std::optional<double> zoom);

Result<JsonText<ProjectOverview>> get_project_overview(Ctx& ctx);

Result<Unit> save_pdf_to_path(Ctx& ctx, std::string path, std::string data);
Result<AppSettings> set_pdf_export_path(Ctx& ctx, OptText path);

}  // namespace quillory::commands::project
