import type { Lang } from "./language";
import { isNewerVersion } from "./version";

export interface UpdateInfo {
  version: string;
  url: string;
  sha256: string;
  notes: string;
}

const SHA256 = /^[0-9a-fA-F]{64}$/;
export const MALFORMED_MANIFEST = "Манифест обновления имеет неверный формат";

const isText = (v: unknown): v is string => typeof v === "string";
const nonEmptyText = (v: unknown): v is string => isText(v) && v !== "";

/**
 * Reads a manifest body: required text fields, the download inside the server's own
 * "/downloads/" folder, a well-formed hash; language variants override when non-empty.
 */
export function parseManifest(body: unknown, origin: string, lang: Lang): UpdateInfo {
  if (!body || typeof body !== "object" || Array.isArray(body)) throw new Error(MALFORMED_MANIFEST);
  const m = body as Record<string, unknown>;
  const pick = (key: "url" | "sha256" | "notes") => {
    const variant = m[`${key}_${lang}`];
    return nonEmptyText(variant) ? variant : m[key];
  };
  const version = m.version;
  const url = pick("url");
  const sha256 = pick("sha256");
  const notes = pick("notes");
  const downloads = `${origin.replace(/\/+$/, "")}/downloads/`;
  if (!isText(version) || !isText(url) || !isText(sha256) || !isText(notes)) throw new Error(MALFORMED_MANIFEST);
  if (!url.startsWith(downloads) || !SHA256.test(sha256)) throw new Error(MALFORMED_MANIFEST);
  return { version, url, sha256, notes };
}

export interface UpdateCheckOptions {
  origin: string;
  currentVersion: string;
  lang: Lang;
  fetch: typeof fetch;
  now?: () => number;
}

/** The newer release the server offers, or null when there is none. Throws on any failure. */
export async function checkForUpdate(o: UpdateCheckOptions): Promise<UpdateInfo | null> {
  const base = o.origin.replace(/\/+$/, "");
  const query = new URLSearchParams({
    lang: o.lang,
    current: o.currentVersion,
    t: String((o.now ?? Date.now)()),
  });
  const res = await o.fetch(`${base}/downloads/latest.json?${query}`, { cache: "no-store" });
  if (!res.ok) throw new Error(`Сервер обновлений вернул HTTP ${res.status}`);
  let body: unknown;
  try {
    body = await res.json();
  } catch {
    throw new Error(MALFORMED_MANIFEST);
  }
  const info = parseManifest(body, base, o.lang);
  return isNewerVersion(info.version, o.currentVersion) ? info : null;
}
