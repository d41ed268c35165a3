// Project files as a whole: create, open, close, rename and duplicate, the only code that puts a
// connection into the slot or takes it out.
#pragma once

#include "context.h"

namespace quillory::commands::project_files {

Result<ProjectMeta> create_project(Ctx& ctx, std::string path, std::string title);
Result<ProjectMeta> open_project(Ctx& ctx, std::string path);
Result<Unit> close_project(Ctx& ctx);
Result<ProjectMeta> rename_project(Ctx& ctx, std::string path, std::string new_title);
Result<ProjectMeta> duplicate_project_file(Ctx& ctx, std::string src_path, std::string dst_path, std::string new_title);

}  // namespace quillory::commands::project_files
