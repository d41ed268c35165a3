// Not built yet: every command answers that it is not implemented.
#include "commands/story_days.h"

namespace quillory::commands::story_days {

Result<std::vector<StoryDay>> list_story_days(Ctx& /*ctx*/) {
  return AppError::message("not implemented: list_story_days");
}

Result<StoryDay> upsert_story_day(Ctx& /*ctx*/, StoryDayInput /*input*/) {
  return AppError::message("not implemented: upsert_story_day");
}

Result<Unit> delete_story_day(Ctx& /*ctx*/, Id /*id*/) {
  return AppError::message("not implemented: delete_story_day");
}

Result<Unit> reorder_story_days(Ctx& /*ctx*/, std::vector<Id> /*ids*/) {
  return AppError::message("not implemented: reorder_story_days");
}

}  // namespace quillory::commands::story_days
