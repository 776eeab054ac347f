// A failed command carries the back end's text; String(error) must give exactly that text,
// because pages show failures through their string conversion.
export class CommandError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "CommandError";
  }
  override toString(): string {
    return this.message;
  }
}

/** The text a page shows for any rejection reason. */
export function errorText(reason: unknown): string {
  if (reason instanceof CommandError) return reason.message;
  if (reason instanceof Error) return reason.message;
  if (typeof reason === "string") return reason;
  return String(reason);
}
