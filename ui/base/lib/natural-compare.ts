const RUNS = /(\d+|\D+)/g;
const DIGITS = /^\d+$/;

/**
 * Orders texts so that runs of digits compare as numbers: "9" < "10" < "10A".
 * Leading zeros do not count ("A01" equals "A1"), and a text that is the start
 * of a longer one sorts first, because a missing run is the empty text.
 */
export function naturalCompare(a: string, b: string): number {
  const runsA = a.match(RUNS) ?? [];
  const runsB = b.match(RUNS) ?? [];
  const length = Math.max(runsA.length, runsB.length);
  for (let i = 0; i < length; i++) {
    const runA = runsA[i] ?? "";
    const runB = runsB[i] ?? "";
    if (DIGITS.test(runA) && DIGITS.test(runB)) {
      const difference = parseInt(runA, 10) - parseInt(runB, 10);
      if (difference !== 0) return difference;
      continue;
    }
    const byText = runA.localeCompare(runB);
    if (byText !== 0) return byText;
  }
  return 0;
}
