const TRAILING_DIGITS = /^(.*?)(\d+)$/s;

/**
 * The next value of a numbered series: the trailing number plus one, keeping
 * its zero padding ("A09" → "A10", "99" → "100"). Nothing when the trimmed
 * text is empty or does not end in digits.
 */
export function incrementTrailingNumber(text: string): string | undefined {
  const match = TRAILING_DIGITS.exec(text.trim());
  if (!match) return undefined;
  const [, prefix, digits] = match;
  const next = (BigInt(digits) + 1n).toString();
  return prefix + next.padStart(digits.length, "0");
}
