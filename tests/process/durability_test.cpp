// quillory-serve killed with SIGKILL at random moments while it answers a stream of writes of
// every kind. After each kill the project must pass integrity_check, hold every write that was
// answered (the one write in flight may or may not have landed) and open again; settings.json must
// stay readable.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "../child_process.h"
#include "db.h"
#include "settings.h"

namespace quillory::testing {
namespace {

namespace fs = std::filesystem;

// One quillory-serve process on a free port, with its data folder.
class Server {
 public:
  // Port 0 lets the system pick a free port. The first line the child prints is therefore the one
  // place to learn the port, and the token that requests must carry comes from it as well.
  Server(const fs::path& work_dir, const fs::path& data_dir) {
    const auto child =
        start_child({QUILLORY_SERVE_BIN, "--port", "0", "--data-dir", data_dir.string()}, work_dir);
    pid_ = child.pid;
    const auto address = serving_address(child.first_line);
    port_ = address.port;
    token_ = address.token;
  }
  // Makes sure that a test leaving early through a failed assertion does not leave the process
  // running.
  ~Server() { kill(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The port stays 0 until an address has been read, so callers check this before they ask for a
  // client.
  bool ready() const { return port_ > 0; }
  void kill() {
    // After the first call pid_ is -1, which makes the destructor's call do nothing. The guard
    // matters: given 0 or -1, the system call would signal a whole group of processes.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // By now waitpid has collected the child, so the process is gone and the files no longer
    // change when this returns.
    pid_ = -1;
  }

  // A client on one kept-alive connection, as the interface's page holds one.
  std::unique_ptr<httplib::Client> client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_keep_alive(true);
    // A server that hangs gives a failed request after 20 seconds instead of blocking the test for
    // good.
    client->set_read_timeout(20, 0);
    // Set as a default so that each request carries the token without the callers thinking of it.
    client->set_default_headers({{"X-Quillory-Token", token_}});
    return client;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

// What must hold after a kill: each key is a query of one value on the project ("SELECT title FROM
// scene WHERE id = 4") or a field of settings.json ("settings:ui_zoom"), and maps to its text.
using Facts = std::map<std::string, std::string>;
// Kept apart from "NULL", which stands for a row whose value is null.
constexpr const char* kNoRow = "<no row>";

// The key of a fact is the very query that reads it back. Two writes to the same column of the
// same row share a key, so the later value replaces the earlier one.
std::string field(const char* table, const char* column, Id id) {
  return std::string("SELECT ") + column + " FROM " + table + " WHERE id = " + std::to_string(id);
}
// Unlike a query for a column, this yields a row even when the record is missing, so its values
// are "1" and "0" rather than kNoRow.
std::string row_count(const char* table, Id id) {
  return std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = " + std::to_string(id);
}
// For tables keyed by scene and character. The column may be an expression: some callers pass
// COUNT(*) to ask whether the pair is there at all.
std::string of_pair(const char* table, const char* column, Id scene, Id character) {
  return std::string("SELECT ") + column + " FROM " + table + " WHERE scene_id = " + std::to_string(scene) +
         " AND character_id = " + std::to_string(character);
}
// Strings come without quotes and other values as JSON, so a null in settings.json reads "null"
// while a null in the database reads "NULL".
std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// One command together with what it must leave behind. When it is answered, its callback updates
// the model and its intended facts become required. When a kill cuts it off, those facts are
// merely allowed beside the old ones, because the write may or may not have landed.
struct Write {
  std::string command;
  Json args;
  // The facts the write fixes if it runs, known before it is sent.
  Facts intended;
  // Records in the production what its answer fixes; the intended facts are taken over by the
  // caller.
  std::function<void(const Json& answer)> answered = [](const Json&) {};
  // Whether `answered` needs the answer itself (the id of a new row).
  bool needs_answer = false;
};

// The production as the stream has built it so far, and the next write of every kind in turn.
class Stream {
 public:
  // The project file lives in this folder, as do its copies, the PDFs and the export paths made up
  // by the writes.
  explicit Stream(fs::path dir) : dir_(std::move(dir)) {}

  // Used as a fact key by the writes that set a title, and by the test to look up the title it
  // expects.
  static constexpr const char* kTitle = "SELECT value FROM project_meta WHERE key = 'title'";

  // Follows stem_, so it changes once a rename has been answered or settled.
  fs::path path() const { return path_for(stem_); }
  Facts& facts() { return facts_; }
  const std::vector<std::pair<std::string, std::string>>& copies() const { return copies_; }

  // A rename caught by the kill may have moved the file (and not yet retitled it).
  void settle_file_name(const std::string& stem) { stem_ = stem; }

  // Creating also fixes the title, which equals the file stem at that point. Either way the
  // project becomes the last opened one.
  Write opening(bool create) {
    Write w{create ? "create_project" : "open_project", {{"path", path().string()}}, {}};
    if (create) {
      w.args["title"] = stem_;
      w.intended[kTitle] = stem_;
    }
    w.intended["settings:last_opened_path"] = path().string();
    return w;
  }

  // The next write; kinds whose rows are not there yet are passed over.
  Write next() {
    for (;;) {
      // The step is taken before the write is sent, so a kind cut off by a kill is not retried at
      // once; its turn comes again on the next pass.
      const std::size_t kind = step_++ % kinds_.size();
      // A new pass begins at the first kind. Raising the number there gives the tagged values of a
      // pass texts that differ from those of the pass before.
      if (kind == 0) ++n_;
      // The loop ends because some kinds, new_day among them, need nothing to exist beforehand.
      if (auto w = (this->*kinds_[kind])()) return std::move(*w);
    }
  }

 private:
  using Kind = std::optional<Write> (Stream::*)();
  // Callbacks call this again to record the text they sent. That works because a callback runs
  // before next() is called again, while n_ is unchanged.
  std::string tag(const char* what) const { return std::string(what) + " " + std::to_string(n_); }
  fs::path path_for(const std::string& stem) const { return dir_ / (stem + ".db"); }
  // settings.json's last opened project after a change from `from` to `to`, which applies only
  // while it is `from` (or always, without one).
  std::string last_opened_after(const std::optional<std::string>& from, const std::string& to) const {
    // Before anything has been opened there is no such fact, which counts as "null".
    const auto it = facts_.find("settings:last_opened_path");
    const std::string now = it == facts_.end() ? "null" : it->second;
    // For example, forgetting a copy passes the copy's path and "null": if the copy was opened
    // last the result is "null", and if the project was, its path stays.
    return !from || now == *from ? to : now;
  }

  // The columns of a scene that writes of this stream change and that must be sent again with each
  // update.
  struct SceneFields {
    std::string number;
    OptText title;
    OptInt day, location, detail;
  };
  Json scene_input(Id id) const {
    const SceneFields& s = scenes_.at(id);
    auto or_null = [](const OptInt& v) { return v ? Json(*v) : Json(nullptr); };
    // Values that are not set are sent as null and not left out, because the facts of an update
    // claim these columns as well.
    return {{"id", id},
            {"scene_number", s.number},
            {"title", s.title ? Json(*s.title) : Json(nullptr)},
            {"story_day_id", or_null(s.day)},
            {"location_id", or_null(s.location)},
            {"location_detail_id", or_null(s.detail)},
            {"int_ext", "INT"},
            {"time_of_day", "NIGHT"}};
  }
  // Fills either the facts of a planned write or, for a scene just created, the facts already
  // required.
  void scene_facts(Id id, Facts& f) const {
    const SceneFields& s = scenes_.at(id);
    f[field("scene", "scene_number", id)] = s.number;
    f[field("scene", "title", id)] = s.title.value_or("NULL");
    f[field("scene", "story_day_id", id)] = s.day ? std::to_string(*s.day) : "NULL";
    f[field("scene", "location_id", id)] = s.location ? std::to_string(*s.location) : "NULL";
    f[field("scene", "location_detail_id", id)] = s.detail ? std::to_string(*s.detail) : "NULL";
  }
  // An update_scene of scene `id` with `change` applied to its fields.
  // A found-or-created location that no scene uses any more is pruned by the update.
  Write edit_scene(Id id, const std::function<void(SceneFields&)>& change) {
    // The change is made in the model for a moment, so that scene_input and scene_facts both
    // describe the scene as it will be. The old state is put back below until the answer arrives.
    const SceneFields before = scenes_.at(id);
    change(scenes_.at(id));
    Write w{"update_scene", {{"input", scene_input(id)}}, {}};
    scene_facts(id, w.intended);
    // A scene moved from location 3 with detail 5 to location 4 makes the names of 3 and 5 read as
    // missing rows. This relies on two things: place_scene sets location and detail together, so
    // the detail can be read here, and it uses a resolved pair for one scene only.
    if (before.location && before.location != scenes_.at(id).location) {
      w.intended[field("location", "name", *before.location)] = kNoRow;
      w.intended[field("location_detail", "name", *before.detail)] = kNoRow;
    }
    // Copied into the callback, since the model itself returns to the old state on the next line.
    SceneFields after = scenes_.at(id);
    scenes_.at(id) = before;
    w.answered = [this, id, after](const Json&) { scenes_.at(id) = after; };
    return w;
  }
  template <class F>
  Write create(std::string command, Json args, const char* table, F then) {
    // No intended facts: they would be keyed by the id, which is unknown until the answer arrives.
    // The callback writes them straight into the required facts.
    Write w{std::move(command), std::move(args), {}};
    w.answered = [this, table, then](const Json& answer) {
      const Id id = answer["id"].get<Id>();
      facts_[row_count(table, id)] = "1";
      then(id, answer);
    };
    // If a kill cuts the write off, the row may exist, but its id was never learned. The test then
    // leaves it untracked.
    w.needs_answer = true;
    return w;
  }
  // Deletes the row in `slot`; the facts of its `columns` go with it.
  Write remove(const char* command, const char* table, std::optional<Id>& slot,
               std::initializer_list<const char*> columns = {}) {
    // The id is copied first because the callback empties the slot. Callers make sure that the
    // slot is filled.
    const Id id = *slot;
    Write w{command, {{"id", id}}, {{row_count(table, id), "0"}}};
    // Facts about these columns were recorded while the row existed. Without this they would go on
    // demanding the old values after the deletion.
    for (const char* column : columns) w.intended[field(table, column, id)] = kNoRow;
    // Holds a reference to the slot, so the slot has to be a member of the stream, which outlives
    // the write; a local variable would not do.
    w.answered = [&slot](const Json&) { slot.reset(); };
    return w;
  }

  // ---- Story days and scenes
  std::optional<Write> new_day() {
    // days_ only grows, and reordering numbers it from 1 without gaps, so the size plus one is the
    // next number. The spare day is kept out of the list for the same reason.
    const std::int64_t number = static_cast<std::int64_t>(days_.size()) + 1;
    return create("upsert_story_day", {{"input", {{"day_number", number}, {"title", tag("day")}}}}, "story_day",
                  [this, number](Id id, const Json&) {
                    days_.emplace_back(id, number);
                    facts_[field("story_day", "title", id)] = tag("day");
                    facts_[field("story_day", "day_number", id)] = std::to_string(number);
                  });
  }
  std::optional<Write> edit_day() {
    if (days_.empty()) return std::nullopt;
    // The day number is sent again unchanged because the command takes the whole record; the title
    // is the one thing that changes.
    const auto [id, number] = days_.front();
    return Write{"upsert_story_day",
                 {{"input", {{"id", id}, {"day_number", number}, {"title", tag("day edited")}}}},
                 {{field("story_day", "title", id), tag("day edited")}}};
  }
  std::optional<Write> reorder_days() {
    // Reversing fewer than two days would change nothing.
    if (days_.size() < 2) return std::nullopt;
    std::vector<std::pair<Id, std::int64_t>> reversed(days_.rbegin(), days_.rend());
    Json ids = Json::array();
    Write w{"reorder_story_days", {}, {}};
    // The new number is the place in the list sent: days 1 and 2 go out as [2, 1], after which day
    // 2 has number 1 and day 1 has number 2.
    for (std::size_t i = 0; i < reversed.size(); ++i) {
      ids.push_back(reversed[i].first);
      reversed[i].second = static_cast<std::int64_t>(i) + 1;
      w.intended[field("story_day", "day_number", reversed[i].first)] = std::to_string(i + 1);
    }
    w.args = {{"ids", ids}};
    // The model takes the new numbers along with the order, as edit_day sends them back later.
    w.answered = [this, reversed](const Json&) { days_ = reversed; };
    return w;
  }
  std::optional<Write> new_scene() {
    return create("insert_scene_after", {{"afterId", nullptr}}, "scene", [this](Id id, const Json&) {
      // A new scene is expected with an empty number and nulls elsewhere, which the default fields
      // describe.
      scenes_[id] = SceneFields{};
      scene_order_.push_back(id);
      scene_facts(id, facts_);
    });
  }
  std::optional<Write> fill_scene() {
    if (scene_order_.empty()) return std::nullopt;
    // Without any day the scene is saved with none. Its location and detail are not touched by the
    // change, so they are sent again as they were.
    const OptInt day = days_.empty() ? OptInt{} : OptInt{days_.back().first};
    return edit_scene(scene_order_.back(), [&](SceneFields& s) {
      s.number = std::to_string(n_) + "A";
      s.title = tag("scene");
      s.day = day;
    });
  }
  std::optional<Write> move_scene_to_day() {
    if (scene_order_.empty() || days_.empty()) return std::nullopt;
    // Takes the front of the list, while fill_scene works on the back, so with two or more scenes
    // the writes reach different rows.
    const Id scene = scene_order_.front();
    const Id day = days_.back().first;
    Write w{"assign_scene_to_story_day", {{"sceneId", scene}, {"storyDayId", day}},
            {{field("scene", "story_day_id", scene), std::to_string(day)}}};
    // The model has to follow, or the next update_scene of this scene would send the old day and
    // undo the move.
    w.answered = [this, scene, day](const Json&) { scenes_.at(scene).day = day; };
    return w;
  }
  std::optional<Write> reorder_scenes() {
    if (scene_order_.size() < 2) return std::nullopt;
    std::vector<Id> reversed(scene_order_.rbegin(), scene_order_.rend());
    Write w{"reorder_scenes", {{"ids", reversed}}, {}};
    for (std::size_t i = 0; i < reversed.size(); ++i) {
      // Positions are handed out in steps of ten from the list sent, so the first id gets 10 and
      // the second 20.
      w.intended[field("scene", "position", reversed[i])] = std::to_string(10 * (i + 1));
    }
    w.answered = [this, reversed](const Json&) { scene_order_ = reversed; };
    return w;
  }

  // ---- Locations
  std::optional<Write> resolve_location() {
    Write w{"resolve_scene_location", {{"name", tag("Harbour")}, {"detailName", tag("Pier")}}, {}};
    w.answered = [this](const Json& answer) {
      // Keeps the names along with the ids, since place_scene needs them for its facts. Nothing is
      // required of the rows yet.
      resolved_ = {answer["location_id"].get<Id>(), answer["location_detail_id"].get<Id>(), tag("Harbour"), tag("Pier")};
    };
    w.needs_answer = true;
    return w;
  }
  // A found-or-created location is only kept while a scene uses it, so its rows become facts with
  // the saved scene that uses them.
  std::optional<Write> place_scene() {
    // Needs both a resolved location that has not been used and a scene to put it in.
    if (!resolved_ || scene_order_.empty()) return std::nullopt;
    const Resolved r = *resolved_;
    // Given up as soon as the write is built, whatever becomes of it, so one resolved pair is
    // placed at most once.
    resolved_.reset();
    Write w = edit_scene(scene_order_.back(), [&](SceneFields& s) {
      s.location = r.location;
      s.detail = r.detail;
    });
    // Wraps the callback of edit_scene, which is copied into scene_saved before the member is
    // replaced. Both must run: the first brings the scene in the model up to date, the second
    // makes the two names required.
    w.answered = [this, r, scene_saved = w.answered](const Json& answer) {
      scene_saved(answer);
      facts_[field("location", "name", r.location)] = r.name;
      facts_[field("location_detail", "name", r.detail)] = r.detail_name;
    };
    return w;
  }
  std::optional<Write> new_location() {
    // If a location from an earlier pass is still held, it is no longer edited, but the facts
    // recorded about it stay required.
    return create("create_location", {{"name", tag("Studio")}, {"notes", "stage"}}, "location",
                  [this](Id id, const Json&) {
                    location_ = id;
                    facts_[field("location", "name", id)] = tag("Studio");
                  });
  }
  std::optional<Write> rename_location() {
    if (!location_) return std::nullopt;
    // Sending null notes clears the "stage" given at creation, and the second fact checks that.
    return Write{"update_location",
                 {{"id", *location_}, {"name", tag("Studio B")}, {"notes", nullptr}},
                 {{field("location", "name", *location_), tag("Studio B")}, {field("location", "notes", *location_), "NULL"}}};
  }
  std::optional<Write> new_detail() {
    // A detail can only be made under the location this stream created by hand, not under a
    // resolved one.
    if (!location_) return std::nullopt;
    return create("create_location_detail", {{"locationId", *location_}, {"name", tag("Corner")}}, "location_detail",
                  [this](Id id, const Json&) {
                    detail_ = id;
                    facts_[field("location_detail", "name", id)] = tag("Corner");
                  });
  }
  std::optional<Write> rename_detail() {
    if (!detail_) return std::nullopt;
    return Write{"update_location_detail", {{"id", *detail_}, {"name", tag("Corner B")}},
                 {{field("location_detail", "name", *detail_), tag("Corner B")}}};
  }
  std::optional<Write> delete_detail() {
    if (!detail_) return std::nullopt;
    // The name was recorded as a fact by the creation and the rename, so it has to be declared
    // gone along with the row.
    return remove("delete_location_detail", "location_detail", detail_, {"name"});
  }
  // The location's details go with it.
  std::optional<Write> delete_location() {
    if (!location_) return std::nullopt;
    Write w = remove("delete_location", "location", location_, {"name", "notes"});
    // delete_detail runs just before this in a pass, so a detail is left here when that write was
    // cut off by a kill and did not land.
    if (detail_) {
      w.intended[row_count("location_detail", *detail_)] = "0";
      w.intended[field("location_detail", "name", *detail_)] = kNoRow;
      // Replaces the callback from remove, which would empty the location's slot alone and leave a
      // deleted detail to be edited later.
      w.answered = [this](const Json&) { location_.reset(), detail_.reset(); };
    }
    return w;
  }

  // ---- Cast and costumes
  static constexpr std::array<const char*, 5> kTypes = {"principal", "extra", "stunt", "double", "stuntdouble"};
  std::optional<Write> new_character() {
    // Goes through the five types in turn: n_ is 1 on the first pass, which gives "extra", and
    // "principal" comes on the fifth.
    const std::string type = kTypes[n_ % kTypes.size()];
    return create("upsert_character",
                  {{"input", {{"character_name", tag("Ann")}, {"character_type", type}, {"role_number", std::to_string(n_)}}}},
                  "character", [this, type](Id id, const Json&) {
                    // The type is remembered because an edit has to send it again.
                    character_ = Cast{id, type};
                    facts_[field("character", "character_name", id)] = tag("Ann");
                    facts_[field("character", "type", id)] = type;
                  });
  }
  std::optional<Write> edit_character() {
    if (!character_) return std::nullopt;
    // The name and the quantity are followed as facts; the notes are sent to vary the write but
    // are not checked.
    return Write{"upsert_character",
                 {{"input",
                   {{"id", character_->id}, {"character_name", tag("Ann edited")}, {"character_type", character_->type},
                    {"notes", "limps"}, {"quantity", 2}}}},
                 {{field("character", "character_name", character_->id), tag("Ann edited")},
                  {field("character", "quantity", character_->id), "2"}}};
  }
  std::optional<Write> cast_in_scene() {
    if (!character_ || scene_order_.empty()) return std::nullopt;
    const Id scene = scene_order_.back();
    const Id character = character_->id;
    Write w{"assign_character_to_scene", {{"sceneId", scene}, {"characterId", character}, {"involvement", "lead"}},
            {{of_pair("scene_character", "involvement", scene, character), "lead"}}};
    // Kept as a pair, because the notes and the costume writes address this appearance even after
    // another character has been created.
    w.answered = [this, scene, character](const Json&) { cast_ = std::pair{scene, character}; };
    return w;
  }
  std::optional<Write> actor_notes() {
    if (!cast_) return std::nullopt;
    const auto [scene, character] = *cast_;
    return Write{"update_actor_notes", {{"sceneId", scene}, {"characterId", character}, {"actorNotes", tag("wet")}},
                 {{of_pair("scene_character", "actor_notes", scene, character), tag("wet")}}};
  }
  std::optional<Write> new_costume() {
    if (!cast_) return std::nullopt;
    // The costume belongs to the character who is cast, not to the one created last, so that it
    // can be worn in that scene.
    const Id owner = cast_->second;
    return create("upsert_costume", {{"input", {{"character_id", owner}, {"name", tag("Coat")}}}}, "costume",
                  [this, owner](Id id, const Json&) {
                    costume_ = std::pair{id, owner};
                    facts_[field("costume", "name", id)] = tag("Coat");
                  });
  }
  std::optional<Write> edit_costume() {
    if (!costume_) return std::nullopt;
    // The owner is required input and is sent again unchanged.
    const auto [id, owner] = *costume_;
    return Write{"upsert_costume",
                 {{"input", {{"id", id}, {"character_id", owner}, {"name", tag("Coat edited")}, {"description", "wool"}}}},
                 {{field("costume", "name", id), tag("Coat edited")}, {field("costume", "description", id), "wool"}}};
  }
  // The costume goes on in the scene of the appearance that its owner has.
  std::optional<std::pair<Id, Id>> worn() const {
    // After a kill the costume may still belong to the character of an earlier pass while a new
    // one has been cast. Nothing can be put on then, and the result is empty.
    if (!cast_ || !costume_ || costume_->second != cast_->second) return std::nullopt;
    return std::pair{cast_->first, costume_->first};
  }
  std::optional<Write> wear_costume() {
    const auto pair = worn();
    if (!pair) return std::nullopt;
    const auto [scene, costume] = *pair;
    // The command names a scene and a costume, but the fact is looked up by scene and character,
    // so it also checks that the costume went to its owner.
    Write w{"set_scene_character_costume", {{"sceneId", scene}, {"costumeId", costume}},
            {{of_pair("scene_character_costume", "costume_id", scene, cast_->second), std::to_string(costume)}}};
    // Remembers exactly what was put on, for the writes that change the assignment.
    w.answered = [this, pair](const Json&) { wearing_ = pair; };
    return w;
  }
  std::optional<Write> costume_notes() {
    // Compared with worn() because the cast or the costume may have moved on since. An assignment
    // for the current pair exists only if wear_costume was settled for it.
    if (!wearing_ || wearing_ != worn()) return std::nullopt;
    const auto [scene, costume] = *worn();
    return Write{"update_costume_assignment", {{"sceneId", scene}, {"costumeId", costume}, {"notes", tag("torn hem")}},
                 {{of_pair("scene_character_costume", "notes", scene, cast_->second), tag("torn hem")}}};
  }
  std::optional<Write> hide_costume() {
    if (!wearing_ || wearing_ != worn()) return std::nullopt;
    const auto [scene, costume] = *worn();
    // The stored flag is an integer, so false is expected as "0".
    return Write{"set_costume_assignment_visibility",
                 {{"sceneId", scene}, {"costumeId", costume}, {"showInCostumeSheet", false}},
                 {{of_pair("scene_character_costume", "show_in_costume_sheet", scene, cast_->second), "0"}}};
  }

  // ---- A passer-by: cast, dressed, undressed, uncast and deleted again
  std::optional<Write> new_passer_by() {
    // One at a time: if a deletion did not land, the old passer-by is taken through the steps
    // again before a new one is made.
    if (passer_by_) return std::nullopt;
    return create("upsert_character", {{"input", {{"character_name", tag("Passer-by")}, {"character_type", "extra"}}}},
                  "character", [this](Id id, const Json&) { passer_by_ = id; });
  }
  std::optional<Write> cast_passer_by() {
    if (!passer_by_ || scene_order_.empty() || passer_by_scene_) return std::nullopt;
    const Id scene = scene_order_.back();
    // Nothing but the presence of the pair matters here, so the fact is a count of 1.
    Write w{"assign_character_to_scene", {{"sceneId", scene}, {"characterId", *passer_by_}},
            {{of_pair("scene_character", "COUNT(*)", scene, *passer_by_), "1"}}};
    w.answered = [this, scene](const Json&) { passer_by_scene_ = scene; };
    return w;
  }
  std::optional<Write> passer_by_costume() {
    // Does not ask for a scene: the costume can be made before or after the casting.
    if (!passer_by_ || passer_by_costume_) return std::nullopt;
    return create("upsert_costume", {{"input", {{"character_id", *passer_by_}, {"name", "Raincoat"}}}}, "costume",
                  [this](Id id, const Json&) { passer_by_costume_ = id; });
  }
  std::optional<Write> dress_passer_by() {
    if (!passer_by_scene_ || !passer_by_costume_) return std::nullopt;
    return Write{"set_scene_character_costume", {{"sceneId", *passer_by_scene_}, {"costumeId", *passer_by_costume_}},
                 {{of_pair("scene_character_costume", "COUNT(*)", *passer_by_scene_, *passer_by_), "1"}}};
  }
  std::optional<Write> undress_passer_by() {
    // Whether the dressing landed is not tracked, so this may be sent with nothing on; the count
    // expected is 0 in either case.
    if (!passer_by_scene_ || !passer_by_costume_) return std::nullopt;
    return Write{"remove_costume_from_scene", {{"sceneId", *passer_by_scene_}, {"costumeId", *passer_by_costume_}},
                 {{of_pair("scene_character_costume", "COUNT(*)", *passer_by_scene_, *passer_by_), "0"}}};
  }
  std::optional<Write> uncast_passer_by() {
    if (!passer_by_scene_) return std::nullopt;
    // Copied because the callback empties the member that holds it.
    const Id scene = *passer_by_scene_;
    // The costume of the appearance goes with it.
    Write w{"remove_character_from_scene", {{"sceneId", scene}, {"characterId", *passer_by_}},
            {{of_pair("scene_character", "COUNT(*)", scene, *passer_by_), "0"},
             {of_pair("scene_character_costume", "COUNT(*)", scene, *passer_by_), "0"}}};
    // Only the appearance ends. The character and the costume stay for the deletions that follow.
    w.answered = [this](const Json&) { passer_by_scene_.reset(); };
    return w;
  }
  std::optional<Write> delete_passer_by_costume() {
    if (!passer_by_costume_) return std::nullopt;
    // No columns are passed, since the creation recorded no fact beyond the row count.
    return remove("delete_costume", "costume", passer_by_costume_);
  }
  // The character's costumes go with it.
  std::optional<Write> delete_passer_by() {
    // Waits until the appearance is gone. If the uncasting was cut off and did not land, the
    // deletion is passed over until a later pass.
    if (!passer_by_ || passer_by_scene_) return std::nullopt;
    Write w = remove("delete_character", "character", passer_by_);
    // The costume is still there when its own deletion was cut off. The deletion of its owner then
    // has to take it along, and both slots are emptied together.
    if (passer_by_costume_) {
      w.intended[row_count("costume", *passer_by_costume_)] = "0";
      w.answered = [this](const Json&) { passer_by_.reset(), passer_by_costume_.reset(); };
    }
    return w;
  }

  // ---- Rows made to be deleted
  std::optional<Write> spare_day() {
    // Kept out of days_, so edits and reordering do not touch it and the numbering of the real
    // days is not disturbed.
    if (spare_day_) return std::nullopt;
    return create("upsert_story_day", {{"input", {{"day_number", 99}}}}, "story_day",
                  [this](Id id, const Json&) { spare_day_ = id; });
  }
  std::optional<Write> delete_spare_day() {
    if (!spare_day_) return std::nullopt;
    return remove("delete_story_day", "story_day", spare_day_);
  }
  std::optional<Write> spare_scene() {
    if (spare_scene_) return std::nullopt;
    // Not added to scene_order_, so no other write picks it before it is deleted.
    return create("insert_scene_after", {{"afterId", nullptr}}, "scene", [this](Id id, const Json&) { spare_scene_ = id; });
  }
  std::optional<Write> delete_spare_scene() {
    if (!spare_scene_) return std::nullopt;
    return remove("delete_scene", "scene", spare_scene_);
  }

  // ---- Project settings, the settings file and whole files
  std::optional<Write> project_settings() {
    const bool split = n_ % 2 == 0;
    // One fact covers two settings by joining them in the query. On pass 4 it reads "column 4 1",
    // because 4 is even and SQLite's json_extract gives 1 for true.
    return Write{"set_project_settings",
                 {{"settings",
                   {{"hidden_scene_columns", {tag("column")}},
                    {"split_character_columns", split},
                    {"continuity_print_mode", "both"},
                    {"costume_sheet_print_mode", "both"}}}},
                 {{"SELECT json_extract(settings_json, '$.hidden_scene_columns[0]') || ' ' || "
                   "json_extract(settings_json, '$.split_character_columns') FROM project_settings WHERE id = 1",
                   tag("column") + " " + (split ? "1" : "0")}}};
  }
  std::optional<Write> zoom() {
    // Runs from 0.5 to 2.0 in quarters: pass 3 gives 1.25. Quarters are exact in binary, so the
    // number written to the file reads back as the same text.
    const double zoom = 0.5 + 0.25 * static_cast<double>(n_ % 7);
    return Write{"set_ui_zoom", {{"zoom", zoom}}, {{"settings:ui_zoom", Json(zoom).dump()}}};
  }
  std::optional<Write> export_folder() {
    const std::string folder = (dir_ / tag("exports")).string();
    return Write{"set_pdf_export_path", {{"path", folder}}, {{"settings:pdf_export_path", folder}}};
  }
  std::optional<Write> save_pdf() {
    // Each pass writes a new file, so the earlier ones stay among the facts and are read again
    // after later kills. The data is the base64 form of the content expected in the fact.
    const fs::path pdf = dir_ / ("sheet-" + std::to_string(n_) + ".pdf");
    return Write{"save_pdf_to_path", {{"path", pdf.string()}, {"data", "JVBERi0xLjQK"}}, {{"file:" + pdf.string(), "%PDF-1.4\n"}}};
  }
  std::optional<Write> duplicate() {
    const std::string copy = (dir_ / ("copy-" + std::to_string(n_) + ".db")).string();
    const std::string title = tag("Copy");
    // The copy becomes the last opened project, although the stream goes on writing to the
    // original.
    Write w{"duplicate_project_file",
            {{"srcPath", path().string()}, {"dstPath", copy}, {"newTitle", title}},
            {{"settings:last_opened_path", copy}}};
    // From here on the copy is opened and checked after each kill, as well as the project itself.
    w.answered = [this, copy, title](const Json&) { copies_.emplace_back(copy, title); };
    return w;
  }
  std::optional<Write> forget_copy() {
    if (copies_.empty()) return std::nullopt;
    // The entry stays in copies_: the command forgets the project in the settings, while the file
    // remains and must stay intact.
    const std::string copy = copies_.back().first;
    return Write{"remove_recent_project", {{"path", copy}}, {{"settings:last_opened_path", last_opened_after(copy, "null")}}};
  }
  std::optional<Write> reopen_project() { return opening(false); }
  std::optional<Write> rename() {
    // Switches between two names, so the target is the name that the project gave up at the
    // previous rename.
    const std::string stem = stem_ == "Show A" ? "Show B" : "Show A";
    // The title changes with the file. The last opened path follows only if it pointed at the old
    // file, as it does after the reopening that comes just before.
    Write w{"rename_project",
            {{"path", path().string()}, {"newTitle", stem}},
            {{kTitle, stem}, {"settings:last_opened_path", last_opened_after(path().string(), path_for(stem).string())}}};
    w.answered = [this, stem](const Json&) { stem_ = stem; };
    return w;
  }
  std::optional<Write> clear_last_opened() {
    return Write{"clear_last_opened", Json::object(), {{"settings:last_opened_path", "null"}}};
  }

  struct Resolved {
    Id location = 0;
    Id detail = 0;
    std::string name, detail_name;
  };
  struct Cast {
    Id id = 0;
    std::string type;
  };

  fs::path dir_;
  std::string stem_ = "Show A";  // the project file's name without ".db", and its first title
  Facts facts_;
  std::vector<std::pair<std::string, std::string>> copies_;
  // Never reset, so the rounds carry on from where the kill stopped the stream.
  std::size_t step_ = 0;
  std::int64_t n_ = 0;
  std::vector<std::pair<Id, std::int64_t>> days_;  // id and day number
  std::map<Id, SceneFields> scenes_;
  // The order last sent to reorder_scenes, with newer scenes behind it; the spare scene is not in
  // it.
  std::vector<Id> scene_order_;
  // Filled by an answer and emptied when it is used.
  std::optional<Resolved> resolved_;
  std::optional<Id> location_, detail_;
  std::optional<Cast> character_;
  std::optional<std::pair<Id, Id>> cast_;     // scene, character
  std::optional<std::pair<Id, Id>> costume_;  // costume, owner
  std::optional<std::pair<Id, Id>> wearing_;  // scene, costume
  std::optional<Id> passer_by_, passer_by_scene_, passer_by_costume_;
  std::optional<Id> spare_day_, spare_scene_;

  // The order matters. new_day has to stay first because next() raises the pass number at index 0.
  // Rows are created before the writes that edit, use or delete them, or those would be passed
  // over on the first pass. reopen_project comes after clear_last_opened, so the rename finds the
  // project as the last opened one.
  const std::vector<Kind> kinds_ = {
      &Stream::new_day,           &Stream::new_scene,         &Stream::fill_scene,       &Stream::new_character,
      &Stream::cast_in_scene,     &Stream::actor_notes,       &Stream::zoom,             &Stream::new_costume,
      &Stream::wear_costume,      &Stream::costume_notes,     &Stream::hide_costume,     &Stream::resolve_location,
      &Stream::place_scene,       &Stream::project_settings,  &Stream::new_location,     &Stream::new_detail,
      &Stream::rename_location,   &Stream::rename_detail,     &Stream::reorder_scenes,   &Stream::new_passer_by,
      &Stream::cast_passer_by,    &Stream::passer_by_costume, &Stream::dress_passer_by,  &Stream::export_folder,
      &Stream::reorder_days,      &Stream::move_scene_to_day, &Stream::edit_day,         &Stream::edit_character,
      &Stream::edit_costume,      &Stream::undress_passer_by, &Stream::uncast_passer_by, &Stream::delete_passer_by_costume,
      &Stream::delete_passer_by,  &Stream::spare_day,         &Stream::delete_spare_day, &Stream::spare_scene,
      &Stream::delete_spare_scene, &Stream::save_pdf,         &Stream::delete_detail,    &Stream::delete_location,
      &Stream::duplicate,         &Stream::forget_copy,       &Stream::clear_last_opened, &Stream::reopen_project,
      &Stream::rename,
  };
};

// The one value of a query on the project, as text ("NULL" for null, kNoRow without a row).
std::string query_text(Connection& conn, const std::string& sql) {
  auto st = conn.prepare(sql);
  // Errors come back as text, so in a comparison they show up as a wrong value with the message in
  // it.
  if (!st.ok()) return "error: " + st.error().display();
  auto has_row = st->step();
  if (!has_row.ok()) return "error: " + has_row.error().display();
  if (!*has_row) return kNoRow;
  return st->column_is_null(0) ? "NULL" : st->column_text(0);
}

// Owns one temporary folder that holds the project, its copies and the server's data folder. The
// folder lasts through all rounds of the test, which is how a new server finds what the killed one
// left. The helpers read the files directly, without asking a server.
class Durability : public ::testing::Test {
 protected:
  Durability() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("quillory-durability-" + std::to_string(rd()));
    fs::create_directories(dir_);
    // Writing to the connection of a killed server would otherwise raise a signal that ends the
    // test itself. Ignored, it becomes a failed request.
    std::signal(SIGPIPE, SIG_IGN);
  }
  ~Durability() override {
    std::error_code ec;
    // The form with an error code does not throw, which matters in a destructor.
    fs::remove_all(dir_, ec);
  }

  // The value of every fact as the files on disk hold it now.
  Facts actual(Connection& conn, const Facts& keys) {
    Facts found;
    std::optional<Json> settings_file;
    for (const auto& [key, expected] : keys) {
      if (key.rfind("settings:", 0) == 0) {
        // Parsed on first need and then kept, so the settings facts of one call come from a single
        // reading of the file.
        if (!settings_file) settings_file = Json::parse(read_settings());
        // 9 is the length of "settings:". A field missing from the file reads as JSON null and so
        // as "null", the same as a field stored as null.
        found[key] = text((*settings_file)[key.substr(9)]);
      } else if (key.rfind("file:", 0) == 0) {
        std::error_code ec;
        // A missing file sets the error code and is reported below as kNoRow.
        const auto size = fs::file_size(key.substr(5), ec);
        std::string content(ec ? 0 : size, '\0');
        if (FILE* f = std::fopen(key.substr(5).c_str(), "rb")) {
          // Cut down to what was really read, so a short read shows as different content and not
          // as padding.
          content.resize(std::fread(content.data(), 1, content.size(), f));
          std::fclose(f);
        }
        found[key] = ec ? kNoRow : content;
      } else {
        // Any other key is the query itself.
        found[key] = query_text(conn, key);
      }
    }
    return found;
  }

  std::string read_settings() {
    std::string content;
    // A file that cannot be opened gives empty text, which is left to the caller's parser to
    // judge.
    if (FILE* f = std::fopen((data_dir() / "settings.json").c_str(), "rb")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
      std::fclose(f);
    }
    return content;
  }

  // A project file as the next start finds it: intact, and what every write left.
  void check_project_file(const std::string& path, const std::string& title) {
    auto conn = Connection::open_existing(path);
    // A failed assertion leaves only this function, so the caller has to look at HasFailure
    // afterwards.
    ASSERT_TRUE(conn.ok()) << path << ": " << conn.error().display();
    // SQLite answers with the single row "ok" when it finds nothing wrong, and otherwise with
    // descriptions of the damage.
    EXPECT_EQ(query_text(*conn, "PRAGMA integrity_check"), "ok") << path;
    EXPECT_EQ(query_text(*conn, "PRAGMA foreign_key_check"), kNoRow) << path;
    EXPECT_EQ(query_text(*conn, "SELECT value FROM project_meta WHERE key = 'title'"), title) << path;
  }

  fs::path data_dir() const { return dir_ / "data"; }
  fs::path dir_;
};

// Each round starts a server, opens the project, lets a thread send writes, kills the server and
// compares the files with the facts. The stream and its facts live across the rounds, so a write
// answered in round 0 is still checked after the last kill. One write per round can be in doubt,
// because the thread sends the next one only after an answer.
TEST_F(Durability, KilledAtRandomMomentsTheProjectKeepsEveryAnsweredWrite) {
  const auto seed = std::random_device{}();
  // Added to a failure's message, because the seed differs on each run; it fixes the random
  // choices but not the exact timing.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Each kill comes after a random number of answered writes, at a random moment of the next ones.
  std::uniform_int_distribution<std::size_t> kill_after_writes(10, 60);
  std::uniform_int_distribution<int> kill_after_ms(0, 25);
  // The loop runs to this number inclusive: eight rounds end in a kill, and a ninth start checks
  // that the project opens after the last one.
  constexpr int kRounds = 8;

  Stream stream(dir_);
  std::size_t answered_in_all = 0;
  for (int round = 0; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A new process on the same folders. Its destructor also covers the early returns.
    Server server(dir_, data_dir());
    ASSERT_TRUE(server.ready());
    auto client = server.client();
    auto send = [&](const Write& w) -> std::optional<Json> {
      auto res = client->Post("/invoke/" + w.command, w.args.dump(), "application/json");
      // No response at all is the sign of the kill and is not counted as a failure here.
      if (!res) return std::nullopt;
      EXPECT_EQ(res->status, 200) << w.command << " " << w.args.dump() << " -> " << res->body;
      // With exceptions off, a body that is not JSON gives a discarded value, which the writer
      // tests for.
      return Json::parse(res->body, nullptr, false);
    };
    auto apply = [&](Write& w, const Json& answer) {
      // The callback runs first and the intended facts second, so the intended ones win if both
      // set the same key.
      w.answered(answer);
      for (const auto& [key, value] : w.intended) stream.facts()[key] = value;
    };

    // The project opens again after every kill (the first round creates it).
    Write opening = stream.opening(round == 0);
    const auto opened = send(opening);
    ASSERT_TRUE(opened) << "the project does not open";
    if (round > 0) {
      // The answer must show the title that the facts hold, including one settled after a rename
      // was cut off.
      ASSERT_EQ(text((*opened)["title"]), stream.facts().at(Stream::kTitle));
    }
    apply(opening, *opened);
    // The last start has nothing more to prove than that the project opens.
    if (round == kRounds) break;

    // Writes stream until the server dies under them; the one in flight then is unanswered.
    std::optional<Write> in_flight;
    // Read by the main thread while the writer runs, so these are atomic. in_flight is not, and
    // the main thread leaves it alone until the writer has been joined.
    std::atomic<std::size_t> answered = 0;
    std::atomic<bool> failed = false;
    std::atomic<bool> stopped = false;
    std::thread writer([&] {
      for (;;) {
        // Set before sending, so that whatever the kill interrupts is on record.
        in_flight = stream.next();
        const auto answer = send(*in_flight);
        // Stops on a missing answer, an unreadable one, or a failure recorded by an expectation,
        // such as a status other than 200.
        if (!answer || answer->is_discarded() || ::testing::Test::HasFailure()) {
          // True when an answer did arrive but something was wrong with it, which a kill does not
          // explain.
          failed = answer.has_value();
          // Without this the main thread would wait forever for a count that is no longer rising.
          stopped = true;
          return;
        }
        apply(*in_flight, *answer);
        // Emptied only after the facts have been taken over: from here the write is required and
        // no longer in doubt.
        in_flight.reset();
        ++answered;
      }
    });
    const std::size_t writes_before_kill = kill_after_writes(random);
    while (answered < writes_before_kill && !stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The extra delay puts the kill at an arbitrary point of a write instead of right after an
    // answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms(random)));
    // Called while the writer may be waiting for a response; the broken connection is what ends
    // its loop.
    server.kill();
    // After the join nobody else touches in_flight or the facts, so the checks below can read and
    // change them.
    writer.join();
    ASSERT_FALSE(failed);
    answered_in_all += answered;

    // The values that the interrupted write would have left, each acceptable beside the old one.
    const Facts unsure = in_flight ? in_flight->intended : Facts{};
    const std::string caught = in_flight ? " (" + in_flight->command + " was in flight)" : "";
    // A rename changes the path of the file to be checked, so this is settled before anything is
    // opened. If the file with the new name exists the move took place, whatever the title says.
    if (in_flight && in_flight->command == "rename_project") {
      const std::string stem = in_flight->args["newTitle"];
      if (fs::exists(dir_ / (stem + ".db"))) stream.settle_file_name(stem);
    }
    ASSERT_TRUE(fs::exists(stream.path())) << stream.path() << caught;
    ASSERT_TRUE(settings::parse_file_text(read_settings()).ok()) << "settings.json:\n" << read_settings() << caught;

    // The server is dead, so the test opens the file itself, and SQLite recovers from a leftover
    // journal as it would at the next start.
    auto conn = Connection::open_existing(stream.path().string());
    ASSERT_TRUE(conn.ok()) << conn.error().display() << caught;
    ASSERT_EQ(query_text(*conn, "PRAGMA integrity_check"), "ok") << caught;
    ASSERT_EQ(query_text(*conn, "PRAGMA foreign_key_check"), kNoRow) << caught;
    const Facts found = actual(*conn, stream.facts());
    for (const auto& [key, expected] : stream.facts()) {
      const std::string& value = found.at(key);
      const auto maybe = unsure.find(key);
      // With "day 3" required and "day edited 4" in flight for the same title, either text passes;
      // a third value is a failure. Facts that the interrupted write does not name must hold
      // exactly.
      if (maybe != unsure.end() && value == maybe->second) continue;
      EXPECT_EQ(value, expected) << key << caught;
    }
    // Whether the write in flight landed is settled now; later rounds build on what it left.
    const Facts landed = actual(*conn, unsure);
    // If all its intended facts are found, the write counts as done and the model follows. A
    // creation is left out because its callback reads an id that never arrived; the null passed
    // here is enough for the others.
    if (in_flight && !in_flight->needs_answer && landed == unsure) in_flight->answered(Json());
    // What is on disk now becomes what is required, so a write that did not land cannot be
    // accepted later on.
    for (const auto& [key, value] : landed) stream.facts()[key] = value;
    for (const auto& [copy, title] : stream.copies()) check_project_file(copy, title);
    // The comparisons above only record failures. Stopping here keeps later rounds from building
    // on a state that is already wrong.
    if (HasFailure()) return;
  }
  // The last server ended with its round, so this reads the finished file with no other process at
  // work on it.
  check_project_file(stream.path().string(), stream.facts().at(Stream::kTitle));
  std::cout << answered_in_all << " writes answered, " << stream.facts().size() << " facts checked\n";
}

}  // namespace
}  // namespace quillory::testing
