import { describe, expect, it } from "vitest";
import { makeScene } from "../base/api/test-records";
import type { Location, LocationDetail, Scene } from "../base/api/types";
import {
  detailNamesFor,
  formValuesDiffer,
  formValuesToSceneInput,
  locationToResolve,
  NEW_SCENE_FORM_VALUES,
  type SceneFormValues,
  sceneToFormValues,
} from "./scene-form-values";

const locations: Location[] = [
  { id: 1, name: "Studio", sort_position: 10, notes: null },
  { id: 2, name: "Harbour", sort_position: 20, notes: null },
];
const details: LocationDetail[] = [
  { id: 11, location_id: 1, name: "Kitchen", sort_position: 10 },
  { id: 12, location_id: 1, name: "Hall", sort_position: 20 },
  { id: 21, location_id: 2, name: "Pier", sort_position: 10 },
];

const emptyScene: Scene = makeScene(7, { scene_number: "" });

const fullScene: Scene = {
  ...emptyScene,
  scene_number: "12A",
  story_day_id: 3,
  title: "Flashback",
  synopsis: "Anna returns.",
  notes: "Rain machine",
  location_id: 1,
  location_detail_id: 11,
  int_ext: "INT/EXT",
  time_of_day: "EVENING",
  weather: "RAIN",
  baseline_condition: "WET",
  page_count: "2 3/8",
  shooting_date: "2026-03-05",
  episode: "101",
};

describe("sceneToFormValues and formValuesToSceneInput", () => {
  it("an unchanged form gives back every stored field", () => {
    const values = sceneToFormValues(fullScene, locations, details);
    expect(values.location_name).toBe("Studio");
    expect(values.location_detail_name).toBe("Kitchen");
    const { position: _position, created_at: _created, ...stored } = fullScene;
    expect(formValuesToSceneInput(7, values, { location_id: 1, location_detail_id: 11 })).toEqual(stored);
  });

  it("an empty scene gives empty texts and the none value, and comes back as nulls", () => {
    const values = sceneToFormValues(emptyScene, locations, details);
    expect(values).toEqual({
      scene_number: "",
      episode: "",
      title: "",
      page_count: "",
      shooting_date: "",
      synopsis: "",
      notes: "",
      int_ext: "__none__",
      time_of_day: "__none__",
      weather: "__none__",
      baseline_condition: "__none__",
      story_day_id: "__none__",
      location_name: "",
      location_detail_name: "",
    });
    // a form for a scene not stored yet starts from the same values, so only what is typed counts as a change
    expect(NEW_SCENE_FORM_VALUES).toEqual(values);
    const { position: _position, created_at: _created, ...stored } = emptyScene;
    expect(formValuesToSceneInput(7, values, { location_id: null, location_detail_id: null })).toEqual(stored);
  });

  it("names of a location or detail that no longer exists come out empty", () => {
    const values = sceneToFormValues({ ...fullScene, location_id: 99, location_detail_id: 98 }, locations, details);
    expect([values.location_name, values.location_detail_name]).toEqual(["", ""]);
  });

  it("trims the free texts to null when blank but keeps the scene number as typed", () => {
    const values: SceneFormValues = {
      ...sceneToFormValues(emptyScene, locations, details),
      scene_number: " 4 ",
      episode: "  ",
      title: " Night ride ",
      synopsis: "\n",
      page_count: " 1/8 ",
      story_day_id: "12",
    };
    const input = formValuesToSceneInput(7, values, { location_id: null, location_detail_id: null });
    expect(input).toMatchObject({
      scene_number: " 4 ",
      episode: null,
      title: "Night ride",
      synopsis: null,
      page_count: "1/8",
      story_day_id: 12,
    });
  });
});

describe("locationToResolve", () => {
  const base = sceneToFormValues(emptyScene, locations, details);
  it.each([
    ["no location", "", "Kitchen", null],
    ["a blank location drops the detail", "   ", "Kitchen", null],
    ["a location alone", " Studio ", "  ", { name: "Studio", detailName: null }],
    ["a location with a detail", "Studio", " Kitchen ", { name: "Studio", detailName: "Kitchen" }],
  ])("%s", (_what, location_name, location_detail_name, expected) => {
    expect(locationToResolve({ ...base, location_name, location_detail_name })).toEqual(expected);
  });
});

describe("formValuesDiffer", () => {
  const values = sceneToFormValues(fullScene, locations, details);
  it("is false for equal values and true when any one field changed", () => {
    expect(formValuesDiffer(values, { ...values })).toBe(false);
    expect(formValuesDiffer(values, { ...values, weather: "__none__" })).toBe(true);
    expect(formValuesDiffer(values, { ...values, title: "Flashback " })).toBe(true);
  });
});

describe("detailNamesFor", () => {
  it.each([
    ["Studio", ["Kitchen", "Hall"]],
    ["  sTUDIO ", ["Kitchen", "Hall"]],
    ["Harbour", ["Pier"]],
    ["Unknown", []],
    ["", []],
  ])("%j offers %j", (text, expected) => {
    expect(detailNamesFor(text, locations, details)).toEqual(expected);
  });
});
