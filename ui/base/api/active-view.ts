// Which screen the project view shows. Screens move between views only through
// setActiveView, which replaces the whole object.

export type ViewName =
  | "scenes"
  | "story-days"
  | "characters"
  | "character-continuity"
  | "costumes"
  | "character-costumes"
  | "overview"
  | "locations"
  | "settings";

export type ActiveView =
  | { view: "character-continuity" | "character-costumes"; characterId: number }
  | { view: Exclude<ViewName, "character-continuity" | "character-costumes"> };

export type SetActiveView = (view: ActiveView) => void;

/** The sidebar entry that stays highlighted while a view is shown: a character's views belong to their list. */
export function navViewOf(view: ViewName): ViewName {
  switch (view) {
    case "character-continuity":
      return "characters";
    case "character-costumes":
      return "costumes";
    default:
      return view;
  }
}
