export type Lang = "ru" | "en";
export const LANG_KEY = "halvex.app.lang";

/** The interface language from the stored value: Russian unless told otherwise. */
export function interfaceLanguage(stored: string | null | undefined): Lang {
  const value = (stored ?? "ru").toLowerCase();
  return value.startsWith("ru") ? "ru" : "en";
}

/**
 * The language the update notice is requested in: the stored choice, else the system's first
 * preferred language, else the browser language; English only for an "en…" value.
 */
export function updateLanguage(
  stored: string | null | undefined,
  preferred: readonly string[] | undefined,
  browser: string | undefined,
): Lang {
  const value = (stored || preferred?.[0] || browser || "ru").toLowerCase();
  return value.startsWith("en") ? "en" : "ru";
}

export function readStoredLanguage(storage: Pick<Storage, "getItem"> = localStorage): string | null {
  try {
    return storage.getItem(LANG_KEY);
  } catch {
    return null;
  }
}

export function storeLanguage(lang: Lang, storage: Pick<Storage, "setItem"> = localStorage) {
  try {
    storage.setItem(LANG_KEY, lang);
  } catch {
    // Storage can be unavailable (private mode); the switch still applies for this run.
  }
}
