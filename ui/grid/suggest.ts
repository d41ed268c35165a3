/** The options that contain the text, compared case-insensitively, in their order. */
export function matchingOptions(options: readonly string[], text: string): string[] {
  const needle = text.toLowerCase();
  return options.filter((option) => option.toLowerCase().includes(needle));
}

/**
 * Whether typing opens the list: when something matches, except when the one
 * match is the text itself (nothing left to choose).
 */
export function opensOnTyping(matches: readonly string[], text: string): boolean {
  if (matches.length === 0) return false;
  return !(matches.length === 1 && matches[0].toLowerCase() === text.toLowerCase());
}
