// The project overview: story days in order with their scenes and each scene's characters.
#include "commands/overview.h"

#include <unordered_map>

#include "commands/characters.h"
#include "commands/scenes.h"
#include "commands/story_days.h"

namespace quillory::commands::overview {

// The overview runs to megabytes on a real production, so each scene and character is written
// as JSON straight from its row, and the texts are joined by scene and by story day.
Result<JsonText<ProjectOverview>> get_project_overview(Ctx& ctx) {
  QY_ASSIGN(DbState::Guard guard, get_conn(ctx.db));
  Connection& conn = guard.conn();

  QY_ASSIGN(auto story_days,
            conn.query_all<StoryDay>(story_days::story_day_select() + " ORDER BY day_number"));

  // Each scene's characters as the inside of a JSON array, by type and then sort position.
  std::unordered_map<Id, JsonWriter> characters_by_scene;
  {
    QY_ASSIGN(Statement st,
              conn.prepare("SELECT sc.scene_id, " + column_list<Character>("c") +
                           " FROM scene_character sc JOIN character c ON c.id = sc.character_id ORDER BY " +
                           characters::cast_type_rank("c") + ", c.sort_position ASC NULLS LAST"));
    for (;;) {
      QY_ASSIGN(bool has_row, st.step());
      if (!has_row) break;
      Id scene_id = 0;
      QY_TRY(st.read_column(0, scene_id));
      QY_TRY(st.write_record<Character>(characters_by_scene[scene_id], 1));
    }
  }

  // Each day's scenes (and the unassigned ones) as the inside of a JSON array, in position order.
  std::unordered_map<Id, JsonWriter> scenes_by_day;
  JsonWriter unassigned;
  {
    QY_ASSIGN(Statement st, conn.prepare(scenes::scene_select() + " ORDER BY position"));
    constexpr int kStoryDayColumn = 2;
    constexpr int kIdColumn = 0;
    for (;;) {
      QY_ASSIGN(bool has_row, st.step());
      if (!has_row) break;
      OptInt day;
      Id scene_id = 0;
      QY_TRY(st.read_column(kStoryDayColumn, day));
      QY_TRY(st.read_column(kIdColumn, scene_id));
      JsonWriter& out = day ? scenes_by_day[*day] : unassigned;
      out.begin_object();
      out.key("scene");
      QY_TRY(st.write_record<Scene>(out));
      out.key("characters");
      out.begin_array();
      if (auto it = characters_by_scene.find(scene_id); it != characters_by_scene.end()) {
        out.raw_items(it->second.str());
        characters_by_scene.erase(it);
      }
      out.end_array();
      out.end_object();
    }
  }

  JsonWriter w;
  w.begin_object();
  w.key("story_days");
  w.begin_array();
  for (const auto& day : story_days) {
    w.begin_object();
    w.key("story_day");
    write_json(w, day);
    w.key("scenes");
    w.begin_array();
    if (auto it = scenes_by_day.find(day.id); it != scenes_by_day.end()) w.raw_items(it->second.str());
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.key("unassigned_scenes");
  w.begin_array();
  w.raw_items(unassigned.str());
  w.end_array();
  w.end_object();
  return JsonText<ProjectOverview>{w.take()};
}

}  // namespace quillory::commands::overview
