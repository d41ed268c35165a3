// The two character tables' column models and how a grid row becomes the
// record sent to the backend.

import { columnIndexes } from "../grid/grid-columns";
import type { Character, CharacterInput, CharacterType } from "../base/api/types";
import type { TextKey } from "../base/i18n/en";

export type CastKind = "principals" | "extras";

export type CharacterColumnKey = "role" | "name" | "actor" | "qty" | "type";

export interface CharacterColumn {
  key: CharacterColumnKey;
  tKey: TextKey;
  width: string;
}

export const PRINCIPAL_COLUMNS: readonly CharacterColumn[] = [
  { key: "role", tKey: "setup_col_role", width: "8rem" },
  { key: "name", tKey: "setup_col_character_name", width: "14rem" },
  { key: "actor", tKey: "char_actor", width: "14rem" },
];

export const EXTRA_COLUMNS: readonly CharacterColumn[] = [
  { key: "role", tKey: "setup_col_role", width: "8rem" },
  { key: "name", tKey: "char_description", width: "14rem" },
  { key: "qty", tKey: "char_qty", width: "6rem" },
  { key: "type", tKey: "char_type", width: "11rem" },
];

export const columnsOf = (kind: CastKind) => (kind === "principals" ? PRINCIPAL_COLUMNS : EXTRA_COLUMNS);

const INDEXES = { principals: columnIndexes(PRINCIPAL_COLUMNS), extras: columnIndexes(EXTRA_COLUMNS) };

/** A row's cell by the column's key (empty when the table has no such column). */
export const cellOf = (kind: CastKind, cells: readonly string[] | undefined, key: CharacterColumnKey) => {
  const col = INDEXES[kind][key];
  return col === undefined ? "" : (cells?.[col] ?? "");
};

/** The index of a column by its key, or -1 when the table has none. */
export const castColumnIndex = (kind: CastKind, key: CharacterColumnKey) => INDEXES[kind][key] ?? -1;

export type NonPrincipalType = Exclude<CharacterType, "principal">;

/** The extras table's type choices; their labels are fixed in English in both languages. */
export const EXTRA_TYPE_OPTIONS: readonly { value: NonPrincipalType; label: string }[] = [
  { value: "extra", label: "Extra" },
  { value: "stunt", label: "Stunt" },
  { value: "double", label: "Double" },
  { value: "stuntdouble", label: "Stunt Double" },
];

export const NON_PRINCIPAL_TYPES: readonly NonPrincipalType[] = ["extra", "stunt", "double", "stuntdouble"];

/** The text key of a type's label in lists (the short form for stunt doubles). */
export function characterTypeLabel(type: CharacterType): TextKey {
  return type === "stuntdouble" ? "char_type_stuntdouble_short" : `char_type_${type}`;
}

/** A row counts as filled when its name (description) is not blank; only filled rows are saved. */
export const isRowFilled = (kind: CastKind, cells: readonly string[] | undefined) =>
  cellOf(kind, cells, "name").trim() !== "";

/**
 * An extra's type as typed or pasted: the stored values and the names the
 * type cell shows, in any letter case; blank is "extra". Null for anything
 * else, which the table refuses with the row's error.
 */
export function parseExtraType(text: string): NonPrincipalType | null {
  const typed = text.trim().toLowerCase();
  if (typed === "") return "extra";
  const option = EXTRA_TYPE_OPTIONS.find(({ value, label }) => value === typed || label.toLowerCase() === typed);
  return option?.value ?? null;
}

/** The whole number at the start of the text; 1 when there is none or it is 0. */
export function parseQuantity(text: string): number {
  const match = /^\d+/.exec(text.trim());
  const quantity = match ? Number.parseInt(match[0], 10) : 0;
  return quantity > 0 ? quantity : 1;
}

const orNull = (text: string | undefined) => {
  const trimmed = (text ?? "").trim();
  return trimmed === "" ? null : trimmed;
};

/**
 * The record a grid row saves as. A saved row starts from the stored record,
 * so that fields without a column (notes, sort position, an extra's actor)
 * keep their values.
 */
export function buildCharacterInput(
  kind: CastKind,
  cells: readonly string[],
  recordId: number | null,
  stored: Character | undefined,
): CharacterInput {
  const input: CharacterInput = {
    ...(recordId !== null && stored ? stored : {}),
    role_number: orNull(cellOf(kind, cells, "role")),
    character_name: cellOf(kind, cells, "name").trim(),
    character_type: "principal",
  };
  if (recordId !== null) input.id = recordId;
  else delete input.id;
  if (kind === "principals") {
    input.actor_name = orNull(cellOf(kind, cells, "actor"));
    input.quantity = 1;
  } else {
    // A type the table does not know is refused before a row is sent (see parseExtraType).
    input.character_type = parseExtraType(cellOf(kind, cells, "type")) ?? "extra";
    input.quantity = parseQuantity(cellOf(kind, cells, "qty"));
  }
  return input;
}

/** The grid row of a stored character, in the table's column order. */
export function characterToRow(kind: CastKind, character: Character): string[] {
  const role = character.role_number ?? "";
  if (kind === "principals") return [role, character.character_name, character.actor_name ?? ""];
  return [role, character.character_name, String(character.quantity), character.character_type];
}

/** The texts of the list's character form. */
export interface CharacterFormValues {
  name: string;
  actor: string;
  role: string;
  type: CharacterType;
  quantity: string;
  notes: string;
}

/**
 * The record a character form saves. The sort position is not sent, so the
 * backend keeps the stored one.
 */
export function formToCharacterInput(
  values: CharacterFormValues,
  id: number | undefined,
  isPrincipal: boolean,
): CharacterInput {
  return {
    ...(id !== undefined ? { id } : {}),
    character_name: values.name.trim(),
    actor_name: orNull(values.actor),
    role_number: orNull(values.role),
    notes: orNull(values.notes),
    character_type: isPrincipal ? "principal" : values.type,
    quantity: parseQuantity(values.quantity),
  };
}
