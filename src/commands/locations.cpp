// Locations and their details. Names are stored trimmed and are unique (location names overall,
// detail names within their location) under SQLite's LOWER/TRIM; the commands alone keep that
// rule, as the schema has no index for it. Scene editing finds or creates locations by name and
// flags what it creates, so the scene commands can prune it once no scene uses it.
#include "commands/locations.h"

#include "text.h"

namespace quillory::commands::locations {

namespace {

const std::string kLocationSelect = select_from<Location>("location");
const std::string kDetailSelect = select_from<LocationDetail>("location_detail");

// Rows without a sort position sort as if they had 999999.
const std::string kLocationsInOrder = kLocationSelect + " ORDER BY COALESCE(sort_position, 999999), LOWER(name)";
const std::string kLocationById = kLocationSelect + " WHERE id = ?1";
const std::string kDetailsOfLocation =
    kDetailSelect + " WHERE location_id = ?1 ORDER BY COALESCE(sort_position, 999999), LOWER(name)";
const std::string kAllDetailsInOrder =
    kDetailSelect + " ORDER BY location_id, COALESCE(sort_position, 999999), LOWER(name)";
const std::string kDetailById = kDetailSelect + " WHERE id = ?1";

constexpr const char* kCountLocationsNamed = "SELECT COUNT(*) FROM location WHERE LOWER(TRIM(name)) = LOWER(?1)";
constexpr const char* kCountOtherLocationsNamed =
    "SELECT COUNT(*) FROM location WHERE LOWER(TRIM(name)) = LOWER(?1) AND id != ?2";
constexpr const char* kFindLocationNamed = "SELECT id FROM location WHERE LOWER(TRIM(name)) = LOWER(?1)";
constexpr const char* kInsertLocation = "INSERT INTO location (name, sort_position, notes) VALUES (?1, ?2, ?3)";
constexpr const char* kInsertAutoLocation =
    "INSERT INTO location (name, sort_position, auto_created) VALUES (?1, ?2, 1)";
constexpr const char* kUpdateLocation = "UPDATE location SET name = ?1, notes = ?2 WHERE id = ?3";
constexpr const char* kDeleteLocation = "DELETE FROM location WHERE id = ?1";
constexpr const char* kCountLocationsWithId = "SELECT COUNT(*) FROM location WHERE id = ?1";

constexpr const char* kCountDetailsNamed =
    "SELECT COUNT(*) FROM location_detail WHERE location_id = ?1 AND LOWER(TRIM(name)) = LOWER(?2)";
constexpr const char* kCountOtherDetailsNamed =
    "SELECT COUNT(*) FROM location_detail WHERE location_id = ?1 AND LOWER(TRIM(name)) = LOWER(?2) AND id != ?3";
constexpr const char* kFindDetailNamed =
    "SELECT id FROM location_detail WHERE location_id = ?1 AND LOWER(TRIM(name)) = LOWER(?2)";
constexpr const char* kInsertDetail = "INSERT INTO location_detail (location_id, name, sort_position) VALUES (?1, ?2, ?3)";
constexpr const char* kInsertAutoDetail =
    "INSERT INTO location_detail (location_id, name, sort_position, auto_created) VALUES (?1, ?2, ?3, 1)";
constexpr const char* kLocationOfDetail = "SELECT location_id FROM location_detail WHERE id = ?1";
constexpr const char* kRenameDetail = "UPDATE location_detail SET name = ?1 WHERE id = ?2";
constexpr const char* kDeleteDetail = "DELETE FROM location_detail WHERE id = ?1";

constexpr std::int64_t kSortStep = 10;

// The position after the largest one, computed where the stored positions are read: a file whose
// positions reach the top of the range gives the largest position again rather than a sum past it.
const std::string kNextPosition =
    "SELECT MIN(COALESCE(MAX(sort_position), 0), " + std::to_string(kMaxSortPosition - kSortStep) + ") + " +
    std::to_string(kSortStep);
const std::string kNextLocationPosition = kNextPosition + " FROM location";
const std::string kNextDetailPosition = kNextPosition + " FROM location_detail WHERE location_id = ?1";

// The trimmed name, or the refusal of a name that is blank.
Result<std::string> checked_name(const std::string& name) {
  std::string trimmed = trim_white_space(name);
  if (trimmed.empty()) return AppError::message("Name must not be empty");
  return trimmed;
}

// The id in the first row of a lookup, or none when it finds no row.
template <class... P>
Result<OptInt> first_id(Connection& conn, const char* sql, const P&... params) {
  QY_ASSIGN(Statement st, conn.prepare(sql));
  QY_TRY(st.bind_all(params...));
  QY_ASSIGN(const bool has_row, st.step());
  if (!has_row) return OptInt{};
  Id id = 0;
  QY_TRY(st.read_column(0, id));
  return OptInt{id};
}

AppError location_exists(const std::string& name) {
  return AppError::message("Location '" + name + "' already exists");
}

AppError detail_exists(const std::string& name) {
  return AppError::message("Detail '" + name + "' already exists for this location");
}

}  // namespace

Result<JsonText<std::vector<Location>>> list_locations(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<Location>(kLocationsInOrder);
}

// Grouped by location id, not in the order of the locations list.
Result<JsonText<std::vector<LocationDetail>>> list_all_location_details(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<LocationDetail>(kAllDetailsInOrder);
}

Result<Location> create_location(Ctx& ctx, std::string name, OptText notes) {
  QY_ASSIGN(const std::string trimmed, checked_name(name));
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  QY_ASSIGN(const std::int64_t taken, conn.query_value<std::int64_t>(kCountLocationsNamed, trimmed));
  if (taken > 0) return location_exists(trimmed);
  QY_ASSIGN(const std::int64_t next, conn.query_value<std::int64_t>(kNextLocationPosition));
  QY_TRY(conn.execute(kInsertLocation, trimmed, next, notes));
  return conn.query_one<Location>(kLocationById, conn.last_insert_rowid());
}

// A rename leaves `auto_created` alone: an automatically created location stays prunable.
Result<Location> update_location(Ctx& ctx, Id id, std::string name, OptText notes) {
  QY_ASSIGN(const std::string trimmed, checked_name(name));
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  QY_ASSIGN(const std::int64_t taken, conn.query_value<std::int64_t>(kCountOtherLocationsNamed, trimmed, id));
  if (taken > 0) return location_exists(trimmed);
  QY_ASSIGN(const std::int64_t changed, conn.execute(kUpdateLocation, trimmed, notes, id));
  if (changed == 0) return AppError::not_found();
  return conn.query_one<Location>(kLocationById, id);
}

// The schema removes the details and clears the references of the scenes that used either.
Result<Unit> delete_location(Ctx& ctx, Id id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(const std::int64_t deleted, guard->execute(kDeleteLocation, id));
  if (deleted == 0) return AppError::not_found();
  return Unit{};
}

Result<JsonText<std::vector<LocationDetail>>> list_location_details(Ctx& ctx, Id location_id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  return guard->query_json<LocationDetail>(kDetailsOfLocation, location_id);
}

Result<LocationDetail> create_location_detail(Ctx& ctx, Id location_id, std::string name) {
  QY_ASSIGN(const std::string trimmed, checked_name(name));
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  QY_ASSIGN(const std::int64_t location_exists_count, conn.query_value<std::int64_t>(kCountLocationsWithId, location_id));
  if (location_exists_count == 0) return AppError::not_found();
  QY_ASSIGN(const std::int64_t taken, conn.query_value<std::int64_t>(kCountDetailsNamed, location_id, trimmed));
  if (taken > 0) return detail_exists(trimmed);
  QY_ASSIGN(const std::int64_t next, conn.query_value<std::int64_t>(kNextDetailPosition, location_id));
  QY_TRY(conn.execute(kInsertDetail, location_id, trimmed, next));
  return conn.query_one<LocationDetail>(kDetailById, conn.last_insert_rowid());
}

// A detail never moves to another location.
Result<LocationDetail> update_location_detail(Ctx& ctx, Id id, std::string name) {
  QY_ASSIGN(const std::string trimmed, checked_name(name));
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  auto location_id = conn.query_value<Id>(kLocationOfDetail, id);
  if (!location_id.ok() && is_no_rows(location_id.error())) return AppError::not_found();
  if (!location_id.ok()) return std::move(location_id).error();
  QY_ASSIGN(const std::int64_t taken,
            conn.query_value<std::int64_t>(kCountOtherDetailsNamed, *location_id, trimmed, id));
  if (taken > 0) return detail_exists(trimmed);
  QY_TRY(conn.execute(kRenameDetail, trimmed, id));
  return conn.query_one<LocationDetail>(kDetailById, id);
}

// The schema clears the detail of the scenes that used it; their location stays.
Result<Unit> delete_location_detail(Ctx& ctx, Id id) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  QY_ASSIGN(const std::int64_t deleted, guard->execute(kDeleteDetail, id));
  if (deleted == 0) return AppError::not_found();
  return Unit{};
}

// Find-or-create runs in one transaction so a failed call leaves neither row behind. A location
// that is found keeps its stored name and flag.
Result<ResolvedSceneLocation> resolve_scene_location(Ctx& ctx, std::string name, OptText detail_name) {
  QY_ASSIGN(const std::string trimmed, checked_name(name));
  OptText detail;
  if (detail_name) {
    std::string trimmed_detail = trim_white_space(*detail_name);
    if (!trimmed_detail.empty()) detail = std::move(trimmed_detail);
  }
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();
  QY_ASSIGN(Transaction tx, Transaction::begin(conn));

  ResolvedSceneLocation resolved;
  QY_ASSIGN(const OptInt found, first_id(conn, kFindLocationNamed, trimmed));
  if (found) {
    resolved.location_id = *found;
  } else {
    QY_ASSIGN(const std::int64_t next, conn.query_value<std::int64_t>(kNextLocationPosition));
    QY_TRY(conn.execute(kInsertAutoLocation, trimmed, next));
    resolved.location_id = conn.last_insert_rowid();
  }

  if (detail) {
    QY_ASSIGN(const OptInt found_detail, first_id(conn, kFindDetailNamed, resolved.location_id, *detail));
    if (found_detail) {
      resolved.location_detail_id = found_detail;
    } else {
      QY_ASSIGN(const std::int64_t next, conn.query_value<std::int64_t>(kNextDetailPosition, resolved.location_id));
      QY_TRY(conn.execute(kInsertAutoDetail, resolved.location_id, *detail, next));
      resolved.location_detail_id = conn.last_insert_rowid();
    }
  }

  QY_TRY(tx.commit());
  return resolved;
}

}  // namespace quillory::commands::locations
