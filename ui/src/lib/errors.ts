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

// Back-end texts the player can act on, by how they begin; each names its message under
// "errors." in the shell's texts. The raw text stays available as the detail.
const KNOWN_ERRORS: [prefix: string, key: string][] = [
  ["No access to the back end", "accessLost"],
  ["Backup file not found: ", "backupNotFound"],
  ["Restore failed: ", "restoreFailed"],
  ["localconfig.vdf not found at ", "localconfigNotFound"],
  ["CS2 (app 730) section not found in localconfig.vdf", "appSectionNotFound"],
  ["Cannot read localconfig.vdf: ", "readFailed"],
  ["Cannot read cs2_video.txt: ", "readFailed"],
  ["Steam library path is not valid text", "libraryPathNotText"],
  ["Launch options cannot contain a carriage return or a line feed", "launchLineBreak"],
  ["Read error: ", "readFailed"],
  ["Write failed: ", "writeFailed"],
  ["Write error: ", "writeFailed"],
  ["Cannot create cfg dir: ", "createDirFailed"],
  ["Cannot create dir: ", "createDirFailed"],
  ["Cannot find app data dir: ", "noAppData"],
  ["cs2.exe не найден в указанной папке: ", "folderWithoutGame"],
  ["Failed to fetch", "offline"],
  ["NetworkError when attempting to fetch resource", "offline"],
  ["Load failed", "offline"],
];

/** The key (under "errors.") of a known back-end text, or null. */
export function errorKey(text: string): string | null {
  for (const [prefix, key] of KNOWN_ERRORS) if (text.startsWith(prefix)) return key;
  return null;
}

/**
 * What the page shows for a failure: a known text becomes the localised message that says what
 * to do, with the raw text as the detail; an unknown text is shown as it is.
 */
export function describeError(reason: unknown, t: (key: string) => string): { message: string; detail: string | null } {
  const raw = errorText(reason);
  const key = errorKey(raw);
  return key ? { message: t(`errors.${key}`), detail: raw } : { message: raw, detail: null };
}
