// Names of exported files and of print jobs. The variable parts keep only ASCII
// letters, digits, "-" and "_", so a name is valid on every file system and
// survives being typed into a print queue; the date is the local one, taken
// when the name is built.

export type LayoutType = "list" | "sheet";
export type ExportMode = "combined" | "separate";

/** The text without whitespace, then without anything but ASCII letters, digits, "-" and "_". */
export function sanitizeFileNamePart(text: string): string {
  return text.replace(/\s/g, "").replace(/[^A-Za-z0-9_-]/g, "");
}

/** Today's local date as year-month-day, for example 2025-02-03. */
export function todayStamp(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${String(now.getFullYear()).padStart(4, "0")}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function layoutFileLabel(layoutType: string): string {
  return layoutType === "list" ? "ContinuityList" : "CostumeSheet";
}

/** The role (when there is one) and the name of a character, as they enter a file name. */
function characterPart(charName: string, charRole: string | null | undefined): string {
  const role = charRole ?? "";
  return `${role !== "" ? `${sanitizeFileNamePart(role)}_` : ""}${sanitizeFileNamePart(charName)}`;
}

export interface ExportFileNameOptions {
  layoutType: LayoutType;
  mode: ExportMode;
  charName: string;
  charRole?: string | null;
  prefix?: string;
  suffix?: string;
  now?: Date;
}

/**
 * The file name of an export. One file per character names the character (its
 * role number as written, without the padding of the page titles); one file
 * for everybody is "All_". Prefix and suffix enter in both modes.
 */
export function exportFileName({
  layoutType,
  mode,
  charName,
  charRole,
  prefix = "",
  suffix = "",
  now,
}: ExportFileNameOptions): string {
  const label = layoutFileLabel(layoutType);
  const date = todayStamp(now);
  const who = mode === "separate" && charName !== "" ? characterPart(charName, charRole) : "All";
  return `${sanitizeFileNamePart(prefix)}${who}_${label}_${date}${sanitizeFileNamePart(suffix)}.pdf`;
}

/** The document title while one character's document prints: the file name without affixes and extension. */
export function characterPrintTitle(
  layoutType: LayoutType,
  charName: string,
  charRole: string | null | undefined,
  now?: Date,
): string {
  return `${characterPart(charName, charRole)}_${layoutFileLabel(layoutType)}_${todayStamp(now)}`;
}

/** The document title of a print job that holds every chosen character. */
export function combinedPrintTitle(layoutType: LayoutType, now?: Date): string {
  return `All_${layoutFileLabel(layoutType)}_${todayStamp(now)}`;
}

export function overviewFileName(now?: Date): string {
  return `Overview_${todayStamp(now)}.pdf`;
}

/**
 * `name`, or when an earlier file of the same export took it, the name with
 * "_2", "_3", … before its extension: two characters with the same name, role
 * and day (or names that keep no letter at all) would otherwise write one file
 * over the other. The chosen name joins `taken`.
 */
export function uniqueFileName(name: string, taken: Set<string>): string {
  const dot = name.toLowerCase().endsWith(".pdf") ? name.length - 4 : name.length;
  const stem = name.slice(0, dot);
  const extension = name.slice(dot);
  let candidate = name;
  for (let n = 2; taken.has(candidate); n++) candidate = `${stem}_${n}${extension}`;
  taken.add(candidate);
  return candidate;
}

/** The file `name` inside `folder` (Linux paths: "/" separates). */
export function joinPath(folder: string, name: string): string {
  return folder.endsWith("/") ? `${folder}${name}` : `${folder}/${name}`;
}

/** The folder of a chosen file: the path without its last "/" and what follows; "" when there is none. */
export function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  if (slash < 0) return "";
  return slash === 0 ? "/" : path.slice(0, slash);
}

/** What a save dialog proposes: the remembered folder and the name, or the name alone. */
export function proposedPath(folder: string | null | undefined, name: string): string {
  return folder ? joinPath(folder, name) : name;
}
