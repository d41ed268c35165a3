// Story days: the timeline of the story, numbered from 1.
#pragma once

#include "context.h"

namespace quillory::commands::story_days {

// The base SELECT of the story_day table.
const std::string& story_day_select();

Result<JsonText<std::vector<StoryDay>>> list_story_days(Ctx& ctx);
Result<StoryDay> upsert_story_day(Ctx& ctx, StoryDayInput input);
Result<Unit> delete_story_day(Ctx& ctx, Id id);
Result<Unit> reorder_story_days(Ctx& ctx, std::vector<Id> ids);

}  // namespace quillory::commands::story_days
