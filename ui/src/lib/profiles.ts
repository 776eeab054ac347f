// Profile files (.cs2profile.json): every editor's settings in one JSON document.
import type { BindMap } from "./binds";
import type { CrosshairParams } from "./crosshair";
import { GROUP_NAMES, type GameSettings, type GroupName } from "./gameSettings";

export interface Profile extends GameSettings {
  version: 1;
  name: string;
  created: string;
  crosshair: CrosshairParams;
  binds: BindMap;
}

/** "brevik_" and the UTC date as year-month-day. */
export function exportedProfileName(now: Date): string {
  const y = String(now.getUTCFullYear()).padStart(4, "0");
  const m = String(now.getUTCMonth() + 1).padStart(2, "0");
  const d = String(now.getUTCDate()).padStart(2, "0");
  return `brevik_${y}-${m}-${d}`;
}

export function profileFileName(name: string): string {
  const base = name.replace(/[^A-Za-z0-9_-]/g, "_").toLowerCase();
  return (base || "profile") + ".cs2profile.json";
}

export function buildProfile(s: GameSettings, crosshair: CrosshairParams, binds: BindMap, now: Date): Profile {
  const profile = {
    version: 1 as const,
    name: exportedProfileName(now),
    created: now.toISOString(),
    crosshair: { ...crosshair },
    ...Object.fromEntries(GROUP_NAMES.map((g) => [g, { ...s[g] }])),
    binds: { ...binds },
  };
  return profile as Profile;
}

/** Two-space indented JSON, as written to disk. */
export const profileText = (p: Profile) => JSON.stringify(p, null, 2);

export type ProfileCheck =
  | { ok: true; profile: LoadedProfile }
  | { ok: false; error: ProfileError };

/** Validation failures in the order they are checked; `field`/`version` fill the message. */
export type ProfileError =
  | { kind: "invalidJson" }
  | { kind: "notObject" }
  | { kind: "version"; version: string }
  | { kind: "missingField"; field: string };

export interface LoadedProfile {
  name: string;
  crosshair: Record<string, unknown>;
  groups: Record<GroupName, Record<string, unknown>>;
  binds: Record<string, unknown>;
}

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === "object" && !Array.isArray(v);
const REQUIRED = ["crosshair", "viewmodel", "hud", "mouse", "sound", "video", "game", "binds"] as const;

export function checkProfile(text: string): ProfileCheck {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return { ok: false, error: { kind: "invalidJson" } };
  }
  if (!isObject(data)) return { ok: false, error: { kind: "notObject" } };
  if (data.version !== 1) {
    const v = data.version;
    return { ok: false, error: { kind: "version", version: isObject(v) || Array.isArray(v) ? JSON.stringify(v) : String(v) } };
  }
  for (const field of REQUIRED) {
    if (!isObject(data[field])) return { ok: false, error: { kind: "missingField", field } };
  }
  const groups = Object.fromEntries(GROUP_NAMES.map((g) => [g, data[g] as Record<string, unknown>])) as LoadedProfile["groups"];
  return {
    ok: true,
    profile: {
      name: typeof data.name === "string" ? data.name : "",
      crosshair: data.crosshair as Record<string, unknown>,
      groups,
      binds: data.binds as Record<string, unknown>,
    },
  };
}

/** The Russian message of a failed check (the page translates the same keys for English). */
export function profileErrorRu(e: ProfileError): string {
  switch (e.kind) {
    case "invalidJson":
      return "Файл повреждён: невалидный JSON";
    case "notObject":
      return "Неверный формат файла";
    case "version":
      return `Неподдерживаемая версия профиля: ${e.version}`;
    case "missingField":
      return `Профиль повреждён: отсутствует поле "${e.field}"`;
  }
}

/** Every field the file has is set; fields it lacks keep their current values; extra fields are kept. */
export function mergeProfileGroups(current: GameSettings, groups: LoadedProfile["groups"]): GameSettings {
  const out = { ...current } as Record<GroupName, Record<string, unknown>>;
  for (const g of GROUP_NAMES) out[g] = { ...current[g], ...groups[g] };
  return out as unknown as GameSettings;
}

/** Binds from a file: only text commands are kept. */
export function profileBinds(binds: Record<string, unknown>): BindMap {
  const out: BindMap = {};
  for (const [k, v] of Object.entries(binds)) if (typeof v === "string") out[k] = v;
  return out;
}
