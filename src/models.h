// The records that cross the command boundary, each declared once as a field table that drives
// JSON writing, input reading and row reading alike.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "json_text.h"

namespace quillory {

using Id = std::int64_t;
using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// The largest sort position the commands store or hand out: the largest integer that a JSON number
// keeps exactly in the interface, so a position always reads back as it was written.
constexpr std::int64_t kMaxSortPosition = (std::int64_t{1} << 53) - 1;

// One entry of a field table. M is the member's declared type, so code that walks the table
// reaches the value with `v.*(f.member)` and picks its JSON handling by type at compile time.
template <class R, class M>
struct Field {
  const char* name;    // the JSON key
  M R::*member;
  const char* column;  // the table column, for records read from a table
};

// Specialised for every record: `name` (as refusal texts name it) and `list` (fields in declared order).
template <class R>
struct Fields;

// False until `Fields<R>::list` is well formed, which makes the field table itself the
// registration. The specialisation of Fields has to come before the first use of this trait for R,
// because a template instance is fixed once it has been made.
template <class R, class = void>
struct is_record : std::false_type {};
template <class R>
struct is_record<R, std::void_t<decltype(Fields<R>::list)>> : std::true_type {};

// Counted from the table, so the length checks and the "with N elements" refusal text follow when
// a field is added or removed.
template <class R>
constexpr std::size_t field_count() {
  return std::tuple_size_v<std::decay_t<decltype(Fields<R>::list)>>;
}

// Takes key and column from the member's spelling: QY_FIELD(Scene, position) gives {"position",
// &Scene::position, "position"}. Renaming a member therefore changes the JSON key and the column
// name along with it.
#define QY_FIELD(R, f) Field<R, decltype(R::f)>{#f, &R::f, #f}

struct StoryDay {
  Id id = 0;
  std::int64_t day_number = 0;
  OptText title, date, notes;
};
template <> struct Fields<StoryDay> {
  static constexpr const char* name = "StoryDay";
  // The order here is part of the format: keys are written in this order, and the array form of a
  // record is read by position against it. A new field in the middle shifts the meaning of later
  // array elements.
  static constexpr auto list = std::tuple{QY_FIELD(StoryDay, id), QY_FIELD(StoryDay, day_number),
                                          QY_FIELD(StoryDay, title), QY_FIELD(StoryDay, date),
                                          QY_FIELD(StoryDay, notes)};
};

// `story_day_id` may be empty, and then it is written as null. `scene_number` is text while
// `position` is the integer, so the two can differ freely.
struct Scene {
  Id id = 0;
  std::string scene_number;
  OptInt story_day_id;
  std::int64_t position = 0;
  OptText title, synopsis, notes;
  OptInt location_id, location_detail_id;
  OptText int_ext, time_of_day, weather, baseline_condition, page_count, shooting_date, episode;
  std::string created_at;
};
template <> struct Fields<Scene> {
  static constexpr const char* name = "Scene";
  // `created_at` has no counterpart in SceneInput, so a `created_at` key sent with an input is
  // skipped as unknown instead of being stored.
  static constexpr auto list = std::tuple{
      QY_FIELD(Scene, id), QY_FIELD(Scene, scene_number), QY_FIELD(Scene, story_day_id),
      QY_FIELD(Scene, position), QY_FIELD(Scene, title), QY_FIELD(Scene, synopsis),
      QY_FIELD(Scene, notes), QY_FIELD(Scene, location_id), QY_FIELD(Scene, location_detail_id),
      QY_FIELD(Scene, int_ext), QY_FIELD(Scene, time_of_day), QY_FIELD(Scene, weather),
      QY_FIELD(Scene, baseline_condition), QY_FIELD(Scene, page_count), QY_FIELD(Scene, shooting_date),
      QY_FIELD(Scene, episode), QY_FIELD(Scene, created_at)};
};

struct Character {
  Id id = 0;
  OptText role_number;
  std::string character_name;
  OptText actor_name;
  std::string character_type;  // column `type`
  std::int64_t quantity = 1;
  OptInt sort_position;
  OptText notes;
};
template <> struct Fields<Character> {
  static constexpr const char* name = "Character";
  // `character_type` is spelled out without the macro because its two names differ: the JSON key
  // is "character_type" and the column is "type". QY_FIELD would have used the member's name for
  // both.
  static constexpr auto list = std::tuple{
      QY_FIELD(Character, id), QY_FIELD(Character, role_number), QY_FIELD(Character, character_name),
      QY_FIELD(Character, actor_name), Field<Character, std::string>{"character_type", &Character::character_type, "type"},
      QY_FIELD(Character, quantity),
      QY_FIELD(Character, sort_position), QY_FIELD(Character, notes)};
};

struct Costume {
  Id id = 0;
  Id character_id = 0;
  std::string name;
  OptText description, notes;
  std::string created_at;
};
template <> struct Fields<Costume> {
  static constexpr const char* name = "Costume";
  static constexpr auto list = std::tuple{QY_FIELD(Costume, id), QY_FIELD(Costume, character_id),
                                          QY_FIELD(Costume, name), QY_FIELD(Costume, description),
                                          QY_FIELD(Costume, notes), QY_FIELD(Costume, created_at)};
};

// Has no id of its own; it ties together a scene, a character and a costume by their ids. The
// sheet flag starts as true, so an assignment built without setting it is shown.
struct CostumeAssignment {
  Id scene_id = 0;
  Id character_id = 0;
  Id costume_id = 0;
  OptText notes;
  bool show_in_costume_sheet = true;
};
template <> struct Fields<CostumeAssignment> {
  static constexpr const char* name = "CostumeAssignment";
  static constexpr auto list = std::tuple{
      QY_FIELD(CostumeAssignment, scene_id), QY_FIELD(CostumeAssignment, character_id),
      QY_FIELD(CostumeAssignment, costume_id), QY_FIELD(CostumeAssignment, notes),
      QY_FIELD(CostumeAssignment, show_in_costume_sheet)};
};

// Costume and Character stay nested objects because both have `id` and `notes`. The outer `notes`
// is a third, separate text, and flattening the record would make these keys collide.
struct CostumeWithCharacter {
  Costume costume;
  Character character;
  OptText notes;
  bool show_in_costume_sheet = true;
};
template <> struct Fields<CostumeWithCharacter> {
  static constexpr const char* name = "CostumeWithCharacter";
  static constexpr auto list = std::tuple{
      QY_FIELD(CostumeWithCharacter, costume), QY_FIELD(CostumeWithCharacter, character),
      QY_FIELD(CostumeWithCharacter, notes), QY_FIELD(CostumeWithCharacter, show_in_costume_sheet)};
};

struct SceneWithCostumeNotes {
  Scene scene;
  OptText notes;
  bool show_in_costume_sheet = true;
};
template <> struct Fields<SceneWithCostumeNotes> {
  static constexpr const char* name = "SceneWithCostumeNotes";
  static constexpr auto list = std::tuple{QY_FIELD(SceneWithCostumeNotes, scene),
                                          QY_FIELD(SceneWithCostumeNotes, notes),
                                          QY_FIELD(SceneWithCostumeNotes, show_in_costume_sheet)};
};

struct Location {
  Id id = 0;
  std::string name;
  OptInt sort_position;
  OptText notes;
};
template <> struct Fields<Location> {
  static constexpr const char* name = "Location";
  static constexpr auto list = std::tuple{QY_FIELD(Location, id), QY_FIELD(Location, name),
                                          QY_FIELD(Location, sort_position), QY_FIELD(Location, notes)};
};

struct LocationDetail {
  Id id = 0;
  Id location_id = 0;
  std::string name;
  OptInt sort_position;
};
template <> struct Fields<LocationDetail> {
  static constexpr const char* name = "LocationDetail";
  static constexpr auto list = std::tuple{QY_FIELD(LocationDetail, id), QY_FIELD(LocationDetail, location_id),
                                          QY_FIELD(LocationDetail, name), QY_FIELD(LocationDetail, sort_position)};
};

// A location is present here in every case, while the detail within it may be empty and is then
// written as null.
struct ResolvedSceneLocation {
  Id location_id = 0;
  OptInt location_detail_id;
};
template <> struct Fields<ResolvedSceneLocation> {
  static constexpr const char* name = "ResolvedSceneLocation";
  static constexpr auto list = std::tuple{QY_FIELD(ResolvedSceneLocation, location_id),
                                          QY_FIELD(ResolvedSceneLocation, location_detail_id)};
};

struct SceneWithCharacters {
  Scene scene;
  std::vector<Character> characters;
};
template <> struct Fields<SceneWithCharacters> {
  static constexpr const char* name = "SceneWithCharacters";
  static constexpr auto list =
      std::tuple{QY_FIELD(SceneWithCharacters, scene), QY_FIELD(SceneWithCharacters, characters)};
};

struct StoryDayOverview {
  StoryDay story_day;
  std::vector<SceneWithCharacters> scenes;
};
template <> struct Fields<StoryDayOverview> {
  static constexpr const char* name = "StoryDayOverview";
  static constexpr auto list = std::tuple{QY_FIELD(StoryDayOverview, story_day), QY_FIELD(StoryDayOverview, scenes)};
};

// Nests story days, their scenes and the scenes' characters; write_json reaches the innermost
// records by recursion. Scenes outside the day lists have a list of their own, and an empty list
// is written as [] with its key kept.
struct ProjectOverview {
  std::vector<StoryDayOverview> story_days;
  std::vector<SceneWithCharacters> unassigned_scenes;
};
template <> struct Fields<ProjectOverview> {
  static constexpr const char* name = "ProjectOverview";
  static constexpr auto list =
      std::tuple{QY_FIELD(ProjectOverview, story_days), QY_FIELD(ProjectOverview, unassigned_scenes)};
};

// The scene's other characters come in two separate lists, and both keys are written even when a
// list is empty.
struct SceneWithCoCharacters {
  Scene scene;
  OptText actor_notes;
  std::vector<Character> co_principals;
  std::vector<Character> co_extras;
};
template <> struct Fields<SceneWithCoCharacters> {
  static constexpr const char* name = "SceneWithCoCharacters";
  static constexpr auto list =
      std::tuple{QY_FIELD(SceneWithCoCharacters, scene), QY_FIELD(SceneWithCoCharacters, actor_notes),
                 QY_FIELD(SceneWithCoCharacters, co_principals), QY_FIELD(SceneWithCoCharacters, co_extras)};
};

struct StoryDayWithScenes {
  StoryDay story_day;
  std::vector<SceneWithCoCharacters> scenes;
};
template <> struct Fields<StoryDayWithScenes> {
  static constexpr const char* name = "StoryDayWithScenes";
  static constexpr auto list =
      std::tuple{QY_FIELD(StoryDayWithScenes, story_day), QY_FIELD(StoryDayWithScenes, scenes)};
};

struct CharacterContinuity {
  Character character;
  std::vector<StoryDayWithScenes> story_days;
  std::vector<SceneWithCoCharacters> unassigned_scenes;
};
template <> struct Fields<CharacterContinuity> {
  static constexpr const char* name = "CharacterContinuity";
  static constexpr auto list =
      std::tuple{QY_FIELD(CharacterContinuity, character), QY_FIELD(CharacterContinuity, story_days),
                 QY_FIELD(CharacterContinuity, unassigned_scenes)};
};

struct ProjectMeta {
  std::string title;
  std::string schema_version;
};
template <> struct Fields<ProjectMeta> {
  static constexpr const char* name = "ProjectMeta";
  static constexpr auto list = std::tuple{QY_FIELD(ProjectMeta, title), QY_FIELD(ProjectMeta, schema_version)};
};

// In the settings file these entries are list elements, so they go through the strict read_input:
// an entry without `path`, `title` or `last_opened_at` makes the whole file refused. The time is
// text holding Unix seconds in decimal.
struct RecentProject {
  std::string path;
  std::string title;
  std::string last_opened_at;
};
template <> struct Fields<RecentProject> {
  static constexpr const char* name = "RecentProject";
  static constexpr auto list = std::tuple{QY_FIELD(RecentProject, path), QY_FIELD(RecentProject, title),
                                          QY_FIELD(RecentProject, last_opened_at)};
};

// Read by read_with_defaults, so a file that lacks some of these keys still loads. The settings
// code puts the newest project first in `recent_projects`, cuts the list to kMaxRecentProjects
// when it adds one, and clamps `ui_zoom` on reading.
struct AppSettings {
  OptText last_opened_path;
  std::vector<RecentProject> recent_projects;
  OptText pdf_export_path;
  std::optional<double> ui_zoom;
};
template <> struct Fields<AppSettings> {
  static constexpr const char* name = "AppSettings";
  static constexpr auto list =
      std::tuple{QY_FIELD(AppSettings, last_opened_path), QY_FIELD(AppSettings, recent_projects),
                 QY_FIELD(AppSettings, pdf_export_path), QY_FIELD(AppSettings, ui_zoom)};
};

inline std::string default_print_mode() { return "both"; }

// The member initialisers are the defaults that read_with_defaults leaves for absent keys.
// Changing one also changes how stored settings without that key are read.
struct ProjectSettings {
  std::vector<std::string> hidden_scene_columns;
  bool split_character_columns = true;
  std::string continuity_print_mode = default_print_mode();
  std::string costume_sheet_print_mode = default_print_mode();
};
template <> struct Fields<ProjectSettings> {
  static constexpr const char* name = "ProjectSettings";
  static constexpr auto list =
      std::tuple{QY_FIELD(ProjectSettings, hidden_scene_columns), QY_FIELD(ProjectSettings, split_character_columns),
                 QY_FIELD(ProjectSettings, continuity_print_mode), QY_FIELD(ProjectSettings, costume_sheet_print_mode)};
};

// Inputs: a field whose type is not optional is required.
struct StoryDayInput {
  // An absent key and an explicit null both leave a freshly built record's id empty, so code that
  // uses the record cannot tell the two apart.
  OptInt id;
  std::int64_t day_number = 0;
  OptText title, date, notes;
};
template <> struct Fields<StoryDayInput> {
  static constexpr const char* name = "StoryDayInput";
  static constexpr auto list = std::tuple{QY_FIELD(StoryDayInput, id), QY_FIELD(StoryDayInput, day_number),
                                          QY_FIELD(StoryDayInput, title), QY_FIELD(StoryDayInput, date),
                                          QY_FIELD(StoryDayInput, notes)};
};

struct CostumeInput {
  OptInt id;
  Id character_id = 0;
  std::string name;
  OptText description, notes;
};
template <> struct Fields<CostumeInput> {
  static constexpr const char* name = "CostumeInput";
  static constexpr auto list = std::tuple{QY_FIELD(CostumeInput, id), QY_FIELD(CostumeInput, character_id),
                                          QY_FIELD(CostumeInput, name), QY_FIELD(CostumeInput, description),
                                          QY_FIELD(CostumeInput, notes)};
};

struct SceneInput {
  OptInt id;
  std::string scene_number;
  OptInt story_day_id;
  // Optional here although Scene holds a plain integer, so an input without a position is accepted
  // and the empty value must be settled before a Scene can be filled.
  OptInt position;
  OptText title, synopsis, notes;
  OptInt location_id, location_detail_id;
  OptText int_ext, time_of_day, weather, baseline_condition, page_count, shooting_date, episode;
};
template <> struct Fields<SceneInput> {
  static constexpr const char* name = "SceneInput";
  static constexpr auto list = std::tuple{
      QY_FIELD(SceneInput, id), QY_FIELD(SceneInput, scene_number), QY_FIELD(SceneInput, story_day_id),
      QY_FIELD(SceneInput, position), QY_FIELD(SceneInput, title), QY_FIELD(SceneInput, synopsis),
      QY_FIELD(SceneInput, notes), QY_FIELD(SceneInput, location_id), QY_FIELD(SceneInput, location_detail_id),
      QY_FIELD(SceneInput, int_ext), QY_FIELD(SceneInput, time_of_day), QY_FIELD(SceneInput, weather),
      QY_FIELD(SceneInput, baseline_condition), QY_FIELD(SceneInput, page_count),
      QY_FIELD(SceneInput, shooting_date), QY_FIELD(SceneInput, episode)};
};

struct CharacterInput {
  OptInt id;
  OptText role_number;
  std::string character_name;
  OptText actor_name;
  std::string character_type;
  // Empty when not sent; the default of 1 belongs to Character and is not applied by reading this
  // input.
  OptInt quantity;
  OptInt sort_position;
  OptText notes;
};
template <> struct Fields<CharacterInput> {
  static constexpr const char* name = "CharacterInput";
  static constexpr auto list = std::tuple{
      QY_FIELD(CharacterInput, id), QY_FIELD(CharacterInput, role_number),
      QY_FIELD(CharacterInput, character_name), QY_FIELD(CharacterInput, actor_name),
      QY_FIELD(CharacterInput, character_type), QY_FIELD(CharacterInput, quantity),
      QY_FIELD(CharacterInput, sort_position), QY_FIELD(CharacterInput, notes)};
};

#undef QY_FIELD

// ---- Writing ----------------------------------------------------------------------------------

// A value of type T already written as its JSON text, for the large answers that are written
// straight from the database rows instead of being built as records first.
template <class T>
struct JsonText {
  // Copied into the output unchanged, so it must be exactly one complete JSON value. T is a tag
  // that names the type the text stands for; nothing checks the text against it.
  std::string json;
};
template <class T> struct is_json_text : std::false_type {};
template <class T> struct is_json_text<JsonText<T>> : std::true_type {};

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_vector : std::false_type {};
template <class T> struct is_vector<std::vector<T>> : std::true_type {};

// Chooses the branch at compile time and recurses for optionals, lists and records. The scalar
// tests are exact: a plain `int` member matches none of them and stops the build at the assertion
// below, so integers must be declared as std::int64_t.
template <class T>
void write_json(JsonWriter& w, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    w.boolean(v);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    w.integer(v);
  } else if constexpr (std::is_same_v<T, double>) {
    w.number(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.string(v);
  } else if constexpr (is_optional<T>::value) {
    // An empty optional becomes null instead of being dropped, so a record has the same set of
    // keys whatever its values are.
    if (v) write_json(w, *v); else w.null();
  } else if constexpr (is_vector<T>::value) {
    w.begin_array();
    for (const auto& e : v) write_json(w, e);
    w.end_array();
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    w.null();
  } else if constexpr (is_json_text<T>::value) {
    w.raw(v.json);
  } else {
    // The condition depends on T, so it is checked just for types that no earlier branch took.
    static_assert(is_record<T>::value, "no JSON form for this type");
    w.begin_object();
    // The comma fold runs strictly left to right, so every key is followed at once by its own
    // value and the keys come out in table order.
    std::apply([&](const auto&... f) { ((w.key(f.name), write_json(w, v.*(f.member))), ...); }, Fields<T>::list);
    w.end_object();
  }
}

// Compact JSON text of any record, list or scalar.
template <class T>
std::string to_json_text(const T& v) {
  JsonWriter w;
  write_json(w, v);
  return w.take();
}

// ---- Reading ----------------------------------------------------------------------------------

// Reads one JSON value into `out`; returns the refusal text, or nothing when the value is taken.
// Integers follow the 64-bit rule of the inputs, texts take only strings, booleans only true/false,
// floats any number, lists only arrays.
std::optional<std::string> read_json_value(const Json& v, std::int64_t& out);
std::optional<std::string> read_json_value(const Json& v, std::string& out);
std::optional<std::string> read_json_value(const Json& v, bool& out);
std::optional<std::string> read_json_value(const Json& v, double& out);

// Replaces the old contents of `out`. The first bad element ends the reading, and `out` then keeps
// the elements before it: [1, 2, "x"] read as integers is refused with 1 and 2 already stored.
// Callers should not use `out` after a refusal.
template <class T>
std::optional<std::string> read_json_value(const Json& v, std::vector<T>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  out.clear();
  out.reserve(v.size());
  for (const auto& e : v) {
    // A fresh item per element, so an optional field missing from one record does not inherit the
    // value of the record before it.
    T item{};
    if (auto err = read_json_value(e, item)) return err;
    out.push_back(std::move(item));
  }
  return std::nullopt;
}

// Null clears the value. Anything else is read into a temporary first, so a refusal leaves `out`
// as it was.
template <class T>
std::optional<std::string> read_json_value(const Json& v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  T inner{};
  if (auto err = read_json_value(v, inner)) return err;
  out = std::move(inner);
  return std::nullopt;
}

// Declared ahead of its body because the two call each other: read_json_value hands a nested
// record to read_input, which reads its fields through read_json_value.
template <class R>
std::optional<std::string> read_input(const Json& v, R& out);

// The condition keeps this overload away from types without a field table, which would otherwise
// compete with the overloads above. Nested records get the strict rules here, even inside a record
// read with defaults.
template <class R, std::enable_if_t<is_record<R>::value, int> = 0>
std::optional<std::string> read_json_value(const Json& v, R& out) {
  return read_input(v, out);
}

// Reads the keys of object `v` that name fields of R, in the object's (ascending byte) order, and
// stops at the first refusal; other keys are ignored.
template <class R>
std::optional<std::string> read_present_fields(const Json& v, R& out) {
  std::optional<std::string> err;
  // The loop tests `err` before moving on to another key. Within one key the fold compares every
  // field name, but the names in a table differ, so at most one field is read and a refusal is not
  // overwritten.
  for (auto it = v.begin(); it != v.end() && !err; ++it) {
    std::apply(
        [&](const auto&... f) {
          ((it.key() == f.name ? void(err = read_json_value(it.value(), out.*(f.member))) : void()), ...);
        },
        Fields<R>::list);
  }
  return err;
}

// Reads an input record (StoryDayInput, SceneInput, CharacterInput, CostumeInput) from its object
// or array form; fields that are not optional are required.
template <class R>
std::optional<std::string> read_input(const Json& v, R& out) {
  constexpr std::size_t n = field_count<R>();
  const std::string struct_name = std::string("struct ") + Fields<R>::name;
  std::optional<std::string> err;
  // In array form even optional fields need an element. For StoryDayInput, [null, 3] leaves the id
  // empty and sets day_number to 3, then finds no element at index 2 and is refused with length 2
  // against "struct StoryDayInput with 5 elements".
  if (v.is_array()) {
    std::size_t index = 0;
    std::apply(
        [&](const auto&... f) {
          ((err ? void() : [&] {
             if (index >= v.size()) {
               err = invalid_length(v.size(), struct_name + " with " + std::to_string(n) + " elements");
             } else {
               err = read_json_value(v[index], out.*(f.member));
             }
             ++index;
           }()),
           ...);
        },
        Fields<R>::list);
    // Checked after the fields, so a bad element among the first n is reported ahead of a surplus
    // one. Six elements for the five fields of StoryDayInput end here, with `out` already filled.
    if (!err && v.size() > n) err = invalid_length(v.size(), "fewer elements in array");
    return err;
  }
  if (!v.is_object()) return invalid_type(v, struct_name);
  // Present keys in ascending byte order (the object's own order), then missing required fields.
  err = read_present_fields(v, out);
  // Returning here puts a bad value ahead of a missing key: {"title": 5} for StoryDayInput is
  // refused over the title, although day_number is missing too.
  if (err) return err;
  // Walks the table in declared order and reports the first required key that is absent: {} for
  // SceneInput names scene_number, since `id` before it is optional. Absent optional keys leave
  // `out` untouched, so the caller should pass a fresh record.
  std::apply(
      [&](const auto&... f) {
        ((err || is_optional<std::decay_t<decltype(out.*(f.member))>>::value || v.contains(f.name)
              ? void()
              : void(err = missing_field(f.name))),
         ...);
      },
      Fields<R>::list);
  return err;
}

// Reads a record whose every key is optional and takes its default when absent (ProjectSettings,
// AppSettings): object or array form, the array possibly shorter than the field list.
template <class R>
std::optional<std::string> read_with_defaults(const Json& v, R& out) {
  // Resets whatever the caller passed in, so absent keys end up with the member initialisers and
  // not with older values.
  out = R{};
  std::optional<std::string> err;
  if (v.is_array()) {
    // Too long an array is refused before any element is read, unlike in read_input, where the
    // surplus is noticed last.
    if (v.size() > field_count<R>()) return invalid_length(v.size(), "fewer elements in array");
    std::size_t index = 0;
    // Fields past the end of the array keep their defaults: [[], false] for ProjectSettings turns
    // off split_character_columns and leaves both print modes at "both".
    std::apply(
        [&](const auto&... f) {
          ((err || index >= v.size() ? void() : void(err = read_json_value(v[index], out.*(f.member))), ++index), ...);
        },
        Fields<R>::list);
    return err;
  }
  if (!v.is_object()) return invalid_type(v, std::string("struct ") + Fields<R>::name);
  // No check for missing keys follows, so {} gives the plain defaults. A key that is present must
  // still fit its type: null for split_character_columns is refused, not taken as the default.
  err = read_present_fields(v, out);
  return err;
}

}  // namespace quillory
