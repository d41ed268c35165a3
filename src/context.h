// What every command receives besides its JSON arguments.
#pragma once

#include "db.h"
#include "settings.h"

namespace quillory {

struct Ctx {
  DbState& db;
  const AppHandle& app;
};

}  // namespace quillory
