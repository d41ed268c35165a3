// Story days: the timeline of the story, numbered from 1.
#pragma once

#include "context.h"

namespace quillory::commands::story_days {

inline constexpr const char* kStoryDaySelect = "SELECT id, day_number, title, date, notes FROM story_day";

Result<JsonText<std::vector<StoryDay>>> list_story_days(Ctx& ctx);
Result<StoryDay> upsert_story_day(Ctx& ctx, StoryDayInput input);
Result<Unit> delete_story_day(Ctx& ctx, Id id);
Result<Unit> reorder_story_days(Ctx& ctx, std::vector<Id> ids);

}  // namespace quillory::commands::story_days
