/**
 * The text form of a command error: the validation error object shows its
 * message without its code, a plain error text shows unchanged.
 */
export function errorMessage(error: unknown): string {
  if (typeof error === "object" && error !== null && "message" in error && typeof error.message === "string") {
    return error.message;
  }
  return String(error);
}
