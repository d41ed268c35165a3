// Web storage may be unavailable (a locked-down web view, a private window);
// a preference that cannot be stored is simply not remembered.

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // not remembered across restarts
  }
}
