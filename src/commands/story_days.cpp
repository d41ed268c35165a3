// Story days: the days of the story's own timeline, numbered from 1. Values are stored exactly as
// received; day numbers need not be unique.
#include "commands/story_days.h"

namespace quillory::commands::story_days {

const std::string& story_day_select() {
  static const std::string sql = select_from<StoryDay>("story_day");
  return sql;
}

namespace {

const std::string kSelectInOrder = story_day_select() + " ORDER BY day_number";

constexpr const char* kUpdate = "UPDATE story_day SET day_number = ?1, title = ?2, date = ?3, notes = ?4 WHERE id = ?5";
constexpr const char* kInsert = "INSERT INTO story_day (day_number, title, date, notes) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kDelete = "DELETE FROM story_day WHERE id = ?1";
constexpr const char* kSetDayNumber = "UPDATE story_day SET day_number = ?1 WHERE id = ?2";

}  // namespace

Result<JsonText<std::vector<StoryDay>>> list_story_days(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<StoryDay>(kSelectInOrder);
}

// The answer is made from the input, not read back. An id that names no day is "Not found": an
// edit of a day deleted meanwhile must not pass for saved.
Result<StoryDay> upsert_story_day(Ctx& ctx, StoryDayInput input) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  StoryDay day{0, input.day_number, std::move(input.title), std::move(input.date), std::move(input.notes)};
  if (input.id) {
    QY_ASSIGN(std::int64_t changed, conn.execute(kUpdate, day.day_number, day.title, day.date, day.notes, *input.id));
    if (changed == 0) return AppError::not_found();
    day.id = *input.id;
  } else {
    QY_TRY(conn.execute(kInsert, day.day_number, day.title, day.date, day.notes));
    day.id = conn.last_insert_rowid();
  }
  return day;
}

Result<Unit> delete_story_day(Ctx& ctx, Id id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_TRY(guard->execute(kDelete, id));
  return Unit{};
}

Result<Unit> reorder_story_days(Ctx& ctx, std::vector<Id> ids) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  // Story days are numbered from 1 in the order of the list.
  QY_TRY(renumber_in_order(guard.conn(), kSetDayNumber, ids, 1));
  return Unit{};
}

}  // namespace quillory::commands::story_days
