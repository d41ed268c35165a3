// Keys are matched by prefix on invalidation: ["characters"] covers the
// principals, the extras and the list of all characters.
export const queryKeys = {
  scenes: ["scenes"],
  scene: (id: number) => ["scenes", id],
  storyDays: ["storyDays"],
  characters: ["characters"],
  principals: ["characters", "principals"],
  extras: ["characters", "extras"],
  allCharacters: ["characters", "all"],
  sceneCharacters: (sceneId: number) => ["sceneCharacters", sceneId],
  characterContinuity: (characterId: number) => ["characterContinuity", characterId],
  characterCostumes: (characterId: number) => ["costumes", "character", characterId],
  characterSceneCostumes: (characterId: number) => ["costumes", "sceneAssignments", characterId],
  projectOverview: ["projectOverview"],
  locations: ["locations"],
  allLocationDetails: ["locationDetails", "all"],
  projectSettings: ["projectSettings"],
  appSettings: ["appSettings"],
} as const;
