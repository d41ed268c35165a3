// The scene a new row of the scene table or a new scene's form starts from:
// nothing set. Its id and position are placeholders; the backend gives both.

import type { Scene } from "../base/api/types";

export const EMPTY_SCENE: Scene = {
  id: 0,
  scene_number: "",
  story_day_id: null,
  position: 0,
  title: null,
  synopsis: null,
  notes: null,
  location_id: null,
  location_detail_id: null,
  int_ext: null,
  time_of_day: null,
  weather: null,
  baseline_condition: null,
  page_count: null,
  shooting_date: null,
  episode: null,
  created_at: "",
};
