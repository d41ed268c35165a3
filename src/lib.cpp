// The command table and the dispatcher: exact name lookup, arguments read in binding order, the
// command run, its value or AppError written as JSON.
#include "lib.h"

#include <array>
#include <exception>
#include <functional>
#include <unordered_map>

#include "commands/characters.h"
#include "commands/costumes.h"
#include "commands/locations.h"
#include "commands/app_settings.h"
#include "commands/overview.h"
#include "commands/pdf_files.h"
#include "commands/project_files.h"
#include "commands/project_settings.h"
#include "commands/scenes.h"
#include "commands/story_days.h"

namespace quillory {
namespace {

// Turns a command name and a JSON value into a typed call of a command function, and its outcome
// back into JSON text. bindings() holds one type-erased handler for each command; index() and
// command_names() are both derived from that table. Core::invoke looks the handler up and runs it
// with a new Ctx, and call_command inside it reads every argument before the command function
// starts, so a refused argument leaves the command unrun. Such a refusal is thrown as
// ArgumentError and turned into a reply in invoke, while a command's own failure comes back
// through its Result.
struct ArgumentError {
  std::string message;
};

// Picks the reading function by the argument's type. Whichever is picked, no value returned means
// success, and a returned text is the reason that read_arg wraps and throws.
template <class T>
struct ArgReader {
  static std::optional<std::string> read(const Json& v, T& out) { return read_json_value(v, out); }
};
// Being constrained, this specialisation wins over the general one for the listed types. A new
// record type meant for read_input has to be added to the list, or its arguments go to
// read_json_value.
template <class T>
  requires(std::is_same_v<T, StoryDayInput> || std::is_same_v<T, SceneInput> || std::is_same_v<T, CharacterInput> ||
           std::is_same_v<T, CostumeInput>)
struct ArgReader<T> {
  static std::optional<std::string> read(const Json& v, T& out) { return read_input(v, out); }
};
template <>
struct ArgReader<ProjectSettings> {
  static std::optional<std::string> read(const Json& v, ProjectSettings& out) { return read_with_defaults(v, out); }
};

// Key `path`, command `open_project` and reason `r` give: invalid args `path` for command
// `open_project`: r.
std::string argument_error(std::string_view command, std::string_view key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

// Reads one argument: an absent key (or any key of a payload that is not an object) is none for an
// optional argument and a refusal for a required one; null is none for an optional argument.
template <class T>
T read_arg(const Json& args, std::string_view key, std::string_view command) {
  const Json* value = nullptr;
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) value = &*it;
  }
  T out{};
  if constexpr (is_optional<T>::value) {
    // An absent key and an explicit null end alike here, so the command cannot tell one from the
    // other.
    if (!value || value->is_null()) return out;
    // Read into a plain value first; the optional is filled only once the reading has succeeded.
    typename T::value_type inner{};
    if (auto err = ArgReader<typename T::value_type>::read(*value, inner)) {
      throw ArgumentError{argument_error(command, key, *err)};
    }
    out = std::move(inner);
  } else {
    // Only an absent key is caught here. A null for a required argument goes on to the reader,
    // where a string, for example, is refused with "invalid type: null, expected a string".
    if (!value) {
      throw ArgumentError{argument_error(command, key,
                                         "command " + std::string(command) + " missing required key " + std::string(key))};
    }
    if (auto err = ArgReader<T>::read(*value, out)) throw ArgumentError{argument_error(command, key, *err)};
  }
  return out;
}

using Handler = std::function<Reply(Ctx&, const Json&)>;

// The name is a view, so its text must outlive the table; the string literals passed to command()
// do.
struct Binding {
  std::string_view name;
  Handler handler;
};

template <class R, class... A, std::size_t... I>
Reply call_command(Result<R> (*fn)(Ctx&, A...), Ctx& ctx, [[maybe_unused]] const Json& args,
                   [[maybe_unused]] std::string_view name,
                   [[maybe_unused]] const std::array<std::string_view, sizeof...(A)>& keys, std::index_sequence<I...>) {
  // Braced initialisation reads the arguments left to right, so the first bad one is reported.
  std::tuple<std::decay_t<A>...> values{read_arg<std::decay_t<A>>(args, keys[I], name)...};
  // Each value is used once, so it is moved into the call. A parameter declared as a non-const
  // lvalue reference would not compile.
  Result<R> result = std::apply([&](auto&... v) { return fn(ctx, std::move(v)...); }, values);
  if (!result.ok()) return {Reply::Kind::Error, result.error().to_json()};
  // Such a result already carries finished JSON text, which is moved into the reply without
  // passing through the writer.
  if constexpr (is_json_text<R>::value) return {Reply::Kind::Ok, std::move(result.value().json)};
  // Large answers (the overview runs to megabytes) are written into a buffer that keeps its
  // capacity between commands, so the text is not regrown and copied on every call.
  static thread_local JsonWriter writer;
  // The writer still holds the text of the previous call, or part of it if that call threw while
  // writing. Clearing also resets the comma state, so the new text does not begin with a comma.
  writer.clear();
  write_json(writer, result.value());
  // Copies the text: take() would move the buffer out, and its capacity with it.
  return {Reply::Kind::Ok, writer.str()};
}

// Keys match the function's parameters after Ctx by position. The compiler checks their number but
// not their order, so swapping "srcPath" and "dstPath" would go unnoticed if both parameters have
// the same type.
template <class R, class... A, class... K>
Binding command(std::string_view name, Result<R> (*fn)(Ctx&, A...), K... keys) {
  static_assert(sizeof...(A) == sizeof...(K), "one JSON key per command argument");
  std::array<std::string_view, sizeof...(A)> key_list{std::string_view(keys)...};
  // Everything is captured by value because the handler lives on in the table after this function
  // returns.
  return {name, [name, fn, key_list](Ctx& ctx, const Json& args) {
            return call_command(fn, ctx, args, name, key_list, std::index_sequence_for<A...>{});
          }};
}

namespace pf = commands::project_files;
namespace as = commands::app_settings;
namespace ov = commands::overview;
namespace pdf = commands::pdf_files;
namespace ps = commands::project_settings;
namespace sd = commands::story_days;
namespace sc = commands::scenes;
namespace ch = commands::characters;
namespace co = commands::costumes;
namespace lo = commands::locations;

// Built on the first call and constant afterwards, which lets index() keep pointers to its
// elements. The order of the entries is the order command_names() reports.
const std::vector<Binding>& bindings() {
  static const std::vector<Binding> table = {
      command("create_project", &pf::create_project, "path", "title"),
      command("open_project", &pf::open_project, "path"),
      command("close_project", &pf::close_project),
      command("get_app_settings", &as::get_app_settings),
      command("clear_last_opened", &as::clear_last_opened),
      command("remove_recent_project", &as::remove_recent_project, "path"),
      command("duplicate_project_file", &pf::duplicate_project_file, "srcPath", "dstPath", "newTitle"),
      command("rename_project", &pf::rename_project, "path", "newTitle"),
      command("get_project_overview", &ov::get_project_overview),
      command("list_story_days", &sd::list_story_days),
      command("upsert_story_day", &sd::upsert_story_day, "input"),
      command("delete_story_day", &sd::delete_story_day, "id"),
      command("reorder_story_days", &sd::reorder_story_days, "ids"),
      command("list_scenes", &sc::list_scenes),
      command("get_scene", &sc::get_scene, "id"),
      command("insert_scene_after", &sc::insert_scene_after, "afterId", "input", "characterIds"),
      command("update_scene", &sc::update_scene, "input"),
      command("delete_scene", &sc::delete_scene, "id"),
      command("reorder_scenes", &sc::reorder_scenes, "ids"),
      command("assign_scene_to_story_day", &sc::assign_scene_to_story_day, "sceneId", "storyDayId"),
      command("list_principals", &ch::list_principals),
      command("list_extras", &ch::list_extras),
      command("list_all_characters", &ch::list_all_characters),
      command("upsert_character", &ch::upsert_character, "input"),
      command("delete_character", &ch::delete_character, "id"),
      command("assign_character_to_scene", &ch::assign_character_to_scene, "sceneId", "characterId", "involvement"),
      command("remove_character_from_scene", &ch::remove_character_from_scene, "sceneId", "characterId"),
      command("list_scene_characters", &ch::list_scene_characters, "sceneId"),
      command("get_character_continuity", &ch::get_character_continuity, "characterId"),
      command("update_actor_notes", &ch::update_actor_notes, "sceneId", "characterId", "actorNotes"),
      command("list_character_costumes", &co::list_character_costumes, "characterId"),
      command("list_character_scene_costumes", &co::list_character_scene_costumes, "characterId"),
      command("list_scene_costumes", &co::list_scene_costumes, "sceneId"),
      command("list_costume_scenes", &co::list_costume_scenes, "costumeId"),
      command("upsert_costume", &co::upsert_costume, "input"),
      command("delete_costume", &co::delete_costume, "id"),
      command("set_scene_character_costume", &co::set_scene_character_costume, "sceneId", "costumeId"),
      command("remove_costume_from_scene", &co::remove_costume_from_scene, "sceneId", "costumeId"),
      command("update_costume_assignment", &co::update_costume_assignment, "sceneId", "costumeId", "notes"),
      command("set_costume_assignment_visibility", &co::set_costume_assignment_visibility, "sceneId", "costumeId",
           "showInCostumeSheet"),
      command("list_locations", &lo::list_locations),
      command("list_all_location_details", &lo::list_all_location_details),
      command("create_location", &lo::create_location, "name", "notes"),
      command("update_location", &lo::update_location, "id", "name", "notes"),
      command("delete_location", &lo::delete_location, "id"),
      command("list_location_details", &lo::list_location_details, "locationId"),
      command("create_location_detail", &lo::create_location_detail, "locationId", "name"),
      command("update_location_detail", &lo::update_location_detail, "id", "name"),
      command("delete_location_detail", &lo::delete_location_detail, "id"),
      command("resolve_scene_location", &lo::resolve_scene_location, "name", "detailName"),
      command("get_project_settings", &ps::get_project_settings),
      command("set_project_settings", &ps::set_project_settings, "settings"),
      command("set_pdf_export_path", &pdf::set_pdf_export_path, "path"),
      command("set_ui_zoom", &as::set_ui_zoom, "zoom"),
      command("save_pdf_to_path", &pdf::save_pdf_to_path, "path", "data"),
  };
  return table;
}

const std::unordered_map<std::string_view, const Binding*>& index() {
  static const auto map = [] {
    std::unordered_map<std::string_view, const Binding*> m;
    // emplace keeps the first entry of a name, so a second binding with the same name would never
    // be reached, though command_names() would list it twice.
    for (const auto& b : bindings()) m.emplace(b.name, &b);
    return m;
  }();
  return map;
}

// Quotes and escapes the text, so a command name or message containing a quotation mark or a
// newline still makes one valid JSON value.
std::string json_string(const std::string& text) {
  JsonWriter w;
  w.string(text);
  return w.take();
}

}  // namespace

const std::vector<std::string_view>& command_names() {
  static const auto names = [] {
    std::vector<std::string_view> v;
    for (const auto& b : bindings()) v.push_back(b.name);
    return v;
  }();
  return names;
}

Reply Core::invoke(std::string_view command, const Json& args) {
  const auto& table = index();
  const auto it = table.find(command);
  if (it == table.end()) {
    // The lookup is exact, so a name differing only in case ends here too.
    return {Reply::Kind::UnknownCommand, json_string("command " + std::string(command) + " not found")};
  }
  Ctx ctx{db_, app_};
  // The one place that also catches the unexpected: nothing escapes into the transport.
  try {
    return it->second->handler(ctx, args);
  } catch (const ArgumentError& e) {
    // ArgumentError does not derive from std::exception, so it needs its own handler; its message
    // goes out without the "Internal error" prefix.
    return {Reply::Kind::Error, json_string(e.message)};
  } catch (const std::exception& e) {
    return {Reply::Kind::Error, json_string(std::string("Internal error: ") + e.what())};
  } catch (...) {
    // Reached by thrown objects of other types, which offer no message to quote.
    return {Reply::Kind::Error, json_string("Internal error")};
  }
}

Reply Core::invoke_text(std::string_view command, std::string_view args_json) {
  // Looked up before parsing, so an unknown name is reported as unknown even when its arguments
  // are malformed. The empty Json is never read on that path.
  if (index().find(command) == index().end()) return invoke(command, Json());
  // The last argument turns parse exceptions off; malformed text yields a discarded value instead.
  Json args = Json::parse(args_json.begin(), args_json.end(), nullptr, false);
  // Empty text is not JSON either, so a command without arguments still needs some value, such as
  // {}. An array or a number passes this check, and a required argument is then reported as
  // missing by read_arg.
  if (args.is_discarded()) {
    return {Reply::Kind::Error,
            json_string("invalid args for command `" + std::string(command) + "`: the arguments are not JSON")};
  }
  return invoke(command, args);
}

}  // namespace quillory
