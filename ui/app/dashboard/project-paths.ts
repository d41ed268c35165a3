// Titles and default paths derived from the paths the file dialogs return.
// Both separators count: a path may come from either kind of system.

const lastSeparator = (path: string) => Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));

/** The chosen file name without a final ".db" in any letter case: Budget.DB gives Budget. */
export function titleFromPath(path: string): string {
  const name = path.slice(lastSeparator(path) + 1);
  return name.replace(/\.db$/i, "");
}

/** The card's folder with "<title> (Copy).db"; the title is taken literally. */
export function duplicateDefaultPath(path: string, title: string): string {
  return `${path.slice(0, lastSeparator(path) + 1)}${title} (Copy).db`;
}
