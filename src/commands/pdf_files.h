// The PDF commands: a PDF the interface made, written to the file the user chose, and the
// remembered export folder.
#pragma once

#include "context.h"

namespace quillory::commands::pdf_files {

Result<Unit> save_pdf_to_path(Ctx& ctx, std::string path, std::string data);
Result<AppSettings> set_pdf_export_path(Ctx& ctx, OptText path);

}  // namespace quillory::commands::pdf_files
