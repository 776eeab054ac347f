// The built-in pro-player cards, their page addresses, the card list's filter and sort, merging a
// fetched page into a card, and the local cache of refreshed cards.
import {
  crosshairColourFromText, crosshairStyleFromText, msaaSamples, parseBool, rawNumber, type RawFields,
} from "./proImport";
import type { ProPlayerSettings } from "./types";

export type ProRole = "AWPer" | "Rifler" | "IGL" | "Entry" | "Support";
export const PRO_ROLES: ProRole[] = ["AWPer", "Rifler", "IGL", "Entry", "Support"];

// A figure the card does not know is null until a refresh from the website fills it.
export interface ProCrosshair {
  style: number | null;
  size: number | null;
  gap: number | null;
  thickness: number | null;
  dot: boolean | null;
  color: number | null;
  alpha: number | null;
  outline: boolean | null;
  tStyle: boolean | null;
  useAlpha: boolean | null;
  colorR?: number | null;
  colorG?: number | null;
  colorB?: number | null;
  outlineThickness?: number | null;
  shareCode?: string | null;
}

export interface ProMouse {
  dpi: number | null;
  sensitivity: number | null;
  zoomSensitivity: number | null;
  pollingRate: number | null;
  rawInput: boolean | null;
  mouseAccel: boolean | null;
}

export interface ProVideo {
  resolutionW: number | null;
  resolutionH: number | null;
  aspectRatio: string | null;
  displayMode: string | null;
  scalingMode: string | null;
  shadows: string | null;
  textures: string | null;
  msaa: boolean | null;
  vsync: boolean | null;
}

export interface ProPlayer {
  id: string;
  name: string;
  realName: string;
  team: string;
  country: string;
  role: ProRole;
  rating2024: number | null;
  crosshair: ProCrosshair;
  mouse: ProMouse;
  video: ProVideo;
  launch: string | null;
  notable: string[];
  sourceUrl?: string;
  settingsUpdatedAt?: string;
}

const EMPTY_CROSSHAIR: ProCrosshair = {
  style: null, size: null, gap: null, thickness: null, dot: null, color: null, alpha: null, outline: null,
  tStyle: null, useAlpha: null,
};
const EMPTY_MOUSE: ProMouse = { dpi: null, sensitivity: null, zoomSensitivity: null, pollingRate: null, rawInput: null, mouseAccel: null };
const EMPTY_VIDEO: ProVideo = {
  resolutionW: null, resolutionH: null, aspectRatio: null, displayMode: null, scalingMode: null, shadows: null,
  textures: null, msaa: null, vsync: null,
};

function player(id: string, name: string, realName: string, team: string, country: string, role: ProRole): ProPlayer {
  return {
    id, name, realName, team, country, role, rating2024: null, crosshair: { ...EMPTY_CROSSHAIR },
    mouse: { ...EMPTY_MOUSE }, video: { ...EMPTY_VIDEO }, launch: null, notable: [],
  };
}

/**
 * Who they are and where they play, as publicly known when this list was compiled. Their settings
 * change too often to carry here: "Refresh all" reads them from each player's page.
 */
export const BUILT_IN_PLAYERS: ProPlayer[] = [
  player("zywoo", "ZywOo", "Mathieu Herbaut", "Vitality", "🇫🇷", "AWPer"),
  player("apex", "apEX", "Dan Madesclaire", "Vitality", "🇫🇷", "IGL"),
  player("ropz", "ropz", "Robin Kool", "Vitality", "🇪🇪", "Rifler"),
  player("flamez", "flameZ", "Shahar Shushan", "Vitality", "🇮🇱", "Entry"),
  player("mezii", "mezii", "William Merriman", "Vitality", "🇬🇧", "Support"),
  player("donk", "donk", "Danil Kryshkovets", "Spirit", "🇷🇺", "Entry"),
  player("m0nesy", "m0NESY", "Ilya Osipov", "Falcons", "🇷🇺", "AWPer"),
  player("niko", "NiKo", "Nikola Kovač", "Falcons", "🇧🇦", "Rifler"),
  player("s1mple", "s1mple", "Oleksandr Kostyliev", "NAVI", "🇺🇦", "AWPer"),
  player("b1t", "b1t", "Valerii Vakhovskyi", "NAVI", "🇺🇦", "Rifler"),
  player("im", "iM", "Mihai Ivan", "NAVI", "🇷🇴", "Rifler"),
  player("aleksib", "Aleksib", "Aleksi Virolainen", "NAVI", "🇫🇮", "IGL"),
  player("jl", "jL", "Justinas Lekavičius", "NAVI", "🇱🇹", "Entry"),
  player("w0nderful", "w0nderful", "Ihor Zhdanov", "NAVI", "🇺🇦", "AWPer"),
  player("device", "device", "Nicolai Reedtz", "Astralis", "🇩🇰", "AWPer"),
  player("broky", "broky", "Helvijs Saukants", "FaZe", "🇱🇻", "AWPer"),
  player("karrigan", "karrigan", "Finn Andersen", "FaZe", "🇩🇰", "IGL"),
  player("frozen", "frozen", "David Čerňanský", "FaZe", "🇸🇰", "Rifler"),
  player("rain", "rain", "Håvard Nygaard", "FaZe", "🇳🇴", "Entry"),
  player("xantares", "XANTARES", "İsmailcan Dörtkardeş", "Eternal Fire", "🇹🇷", "Rifler"),
  player("torzsi", "torzsi", "Ádám Torzsás", "MOUZ", "🇭🇺", "AWPer"),
  player("kscerato", "KSCERATO", "Kaike Cerato", "FURIA", "🇧🇷", "Rifler"),
  player("fallen", "FalleN", "Gabriel Toledo", "FURIA", "🇧🇷", "Support"),
];

/** Players whose page slug is not their id with the other characters removed. */
export const EXPLICIT_SLUGS: Record<string, string> = {};

export function playerSlug(id: string, explicit: Record<string, string> = EXPLICIT_SLUGS): string {
  return explicit[id] ?? id.toLowerCase().replace(/[^a-z0-9]/g, "");
}

export const playerPageUrl = (host: string, slug: string) => `https://${host}/players/${slug}/`;

/** Players offered as quick buttons in the import dialog. */
export const QUICK_IMPORT_IDS = ["zywoo", "donk", "m0nesy", "niko", "s1mple", "ropz"];

// ---- Filter and sort ----

export type ProSort = "rating" | "edpi" | "sensitivity" | "name";
export interface ProFilter {
  query: string;
  role: ProRole | "all";
  sort: ProSort;
  descending: boolean;
}
export const DEFAULT_PRO_FILTER: ProFilter = { query: "", role: "all", sort: "rating", descending: true };

export const cardEdpi = (p: ProPlayer) =>
  p.mouse.dpi !== null && p.mouse.sensitivity !== null ? p.mouse.dpi * p.mouse.sensitivity : null;

const nameCollator = new Intl.Collator(undefined, { sensitivity: "base" });

const sortValue: Record<Exclude<ProSort, "name">, (p: ProPlayer) => number> = {
  rating: (p) => p.rating2024 ?? 0,
  edpi: (p) => cardEdpi(p) ?? 0,
  sensitivity: (p) => p.mouse.sensitivity ?? 0,
};

export function filterPlayers(players: readonly ProPlayer[], f: ProFilter): ProPlayer[] {
  const q = f.query.trim().toLowerCase();
  const shown = players.filter(
    (p) =>
      (f.role === "all" || p.role === f.role) &&
      (!q || p.name.toLowerCase().includes(q) || p.team.toLowerCase().includes(q) || p.realName.toLowerCase().includes(q)),
  );
  const sign = f.descending ? -1 : 1;
  const compare =
    f.sort === "name"
      ? (a: ProPlayer, b: ProPlayer) => nameCollator.compare(a.name, b.name)
      : (a: ProPlayer, b: ProPlayer) => sortValue[f.sort as Exclude<ProSort, "name">](a) - sortValue[f.sort as Exclude<ProSort, "name">](b);
  return shown.sort((a, b) => sign * compare(a, b));
}

/** Choosing the active sort again flips it; another sort starts descending. */
export function chooseSort(f: ProFilter, sort: ProSort): ProFilter {
  return f.sort === sort ? { ...f, descending: !f.descending } : { ...f, sort, descending: true };
}

// ---- Merging a fetched page ----

export const UPDATED_NOTE_PREFIX = "Обновлено с ";

const typedNumber = (answer: ProPlayerSettings, key: string): number | undefined => {
  const v = answer[key];
  return typeof v === "number" && Number.isFinite(v) ? v : undefined;
};
const typedBool = (answer: ProPlayerSettings, key: string): boolean | undefined => {
  const v = answer[key];
  return typeof v === "boolean" ? v : undefined;
};
const typedText = (answer: ProPlayerSettings, key: string): string | undefined => {
  const v = answer[key];
  return typeof v === "string" && v.trim() ? v : undefined;
};

function acceptedTeam(team: string | undefined): string | undefined {
  const t = (team ?? "").trim();
  if (!t || t.length > 40) return undefined;
  const lower = t.toLowerCase();
  if (lower === "team" || lower === "unknown" || lower.includes("settings")) return undefined;
  return t;
}

function shadowsText(raw: RawFields): string | undefined {
  const t = raw.global_shadow_quality?.toLowerCase();
  if (!t) return undefined;
  if (t.includes("very low")) return "Very Low";
  if (t.includes("low")) return "Low";
  if (t.includes("medium")) return "Medium";
  if (t.includes("high")) return "High";
  return undefined;
}

function texturesText(raw: RawFields): string | undefined {
  const t = raw.model_texture_detail?.toLowerCase();
  if (!t) return undefined;
  if (t.includes("medium")) return "Medium";
  if (t.includes("high")) return "High";
  if (t.includes("low")) return "Low";
  return undefined;
}

function rawResolution(raw: RawFields): [number, number] | undefined {
  const m = /(\d{3,5})\s*x\s*(\d{3,5})/i.exec(raw.resolution ?? "");
  return m ? [Number(m[1]), Number(m[2])] : undefined;
}

/** Russian date and time as the notes show it. */
export const russianDateTime = (d: Date) => d.toLocaleString("ru-RU");

/**
 * A card updated from a fetched page: for each field the answer's typed value, else the value read
 * from its raw fields, else what the card had.
 */
export function mergeFetched(card: ProPlayer, answer: ProPlayerSettings, siteName: string, now: Date): ProPlayer {
  const raw = answer.raw_fields ?? {};
  const pick = <T>(...values: (T | undefined)[]) => values.find((v) => v !== undefined);
  const num = (typed: string, rawKey: string, old: number | null | undefined) =>
    pick(typedNumber(answer, typed), rawNumber(raw, rawKey)) ?? old ?? null;
  const bool = (typed: string, rawKey: string, old: boolean | null) =>
    pick(typedBool(answer, typed), rawKey in raw ? parseBool(raw[rawKey]) : undefined) ?? old;
  const text = (typed: string, rawKey: string, old: string | null) =>
    pick(typedText(answer, typed), raw[rawKey]?.trim() || undefined) ?? old;
  const c = card.crosshair;
  const resolution = rawResolution(raw);
  const msaa = msaaSamples(raw["multisampling_anti-aliasing_mode"] ?? raw.multisampling_anti_aliasing_mode);
  const vsync = parseBool(raw.wait_for_vertical_sync);
  const note = `${UPDATED_NOTE_PREFIX}${siteName}: ${russianDateTime(now)}`;
  return {
    ...card,
    team: acceptedTeam(answer.team) ?? card.team,
    crosshair: {
      ...c,
      style:
        pick(typedNumber(answer, "crosshair_style"), raw.cl_crosshairstyle !== undefined ? crosshairStyleFromText(raw.cl_crosshairstyle) : undefined) ??
        c.style,
      size: num("crosshair_size", "cl_crosshairsize", c.size),
      gap: num("crosshair_gap", "cl_crosshairgap", c.gap),
      thickness: num("crosshair_thickness", "cl_crosshairthickness", c.thickness),
      alpha: num("crosshair_alpha", "cl_crosshairalpha", c.alpha),
      colorR: num("crosshair_color_r", "cl_crosshaircolor_r", c.colorR),
      colorG: num("crosshair_color_g", "cl_crosshaircolor_g", c.colorG),
      colorB: num("crosshair_color_b", "cl_crosshaircolor_b", c.colorB),
      outlineThickness: num("crosshair_outline_thickness", "cl_crosshair_outlinethickness", c.outlineThickness),
      dot: bool("crosshair_dot", "cl_crosshairdot", c.dot),
      outline: bool("crosshair_outline", "cl_crosshair_drawoutline", c.outline),
      tStyle: bool("crosshair_t_style", "cl_crosshair_t", c.tStyle),
      useAlpha: bool("crosshair_use_alpha", "cl_crosshairusealpha", c.useAlpha),
      color:
        pick(typedNumber(answer, "crosshair_color"), raw.cl_crosshaircolor !== undefined ? crosshairColourFromText(raw.cl_crosshaircolor) : undefined) ??
        c.color,
      shareCode: typedText(answer, "crosshair_share_code") ?? c.shareCode ?? null,
    },
    mouse: {
      ...card.mouse,
      dpi: num("dpi", "dpi", card.mouse.dpi),
      sensitivity: num("sensitivity", "sensitivity", card.mouse.sensitivity),
      zoomSensitivity: num("zoom_sensitivity", "zoom_sensitivity_ratio_mouse", card.mouse.zoomSensitivity),
      pollingRate: num("polling_rate", "hz", card.mouse.pollingRate),
    },
    video: {
      ...card.video,
      resolutionW: pick(typedNumber(answer, "resolution_w"), resolution?.[0]) ?? card.video.resolutionW,
      resolutionH: pick(typedNumber(answer, "resolution_h"), resolution?.[1]) ?? card.video.resolutionH,
      aspectRatio: text("aspect_ratio", "aspect_ratio", card.video.aspectRatio),
      displayMode: text("display_mode", "display_mode", card.video.displayMode),
      scalingMode: text("scaling_mode", "scaling_mode", card.video.scalingMode),
      shadows: shadowsText(raw) ?? card.video.shadows,
      textures: texturesText(raw) ?? card.video.textures,
      msaa: msaa === undefined ? card.video.msaa : msaa > 0,
      vsync: vsync ?? card.video.vsync,
    },
    sourceUrl: answer.source_url,
    settingsUpdatedAt: now.toISOString(),
    notable: [note, ...card.notable.filter((n) => !n.startsWith(UPDATED_NOTE_PREFIX)).slice(0, 3)],
  };
}

// ---- Cache ----

export const PRO_CACHE_KEY = "tessory.prosettings.players.v1";

export interface ProCache {
  updatedAt: string;
  players: Record<string, ProPlayer>;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** The cache's records; unreadable text, or a record of the wrong shape, counts as absent. */
export function readProCache(text: string | null): Record<string, ProPlayer> {
  if (!text) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return {};
  }
  if (!isObject(parsed) || !isObject(parsed.players)) return {};
  const out: Record<string, ProPlayer> = {};
  for (const [id, p] of Object.entries(parsed.players))
    if (isObject(p) && typeof p.name === "string" && isObject(p.crosshair) && isObject(p.mouse) && isObject(p.video))
      out[id] = p as unknown as ProPlayer;
  return out;
}

export const writeProCache = (players: Record<string, ProPlayer>, now: Date): string =>
  JSON.stringify({ updatedAt: now.toISOString(), players } satisfies ProCache);

/** Each built-in player's cached record when there is one (over the built-in, for fields added later). */
export function shownPlayers(builtIn: readonly ProPlayer[], cached: Record<string, ProPlayer>): ProPlayer[] {
  return builtIn.map((b) => {
    const c = cached[b.id];
    if (!c) return b;
    return {
      ...b, ...c,
      crosshair: { ...b.crosshair, ...c.crosshair },
      mouse: { ...b.mouse, ...c.mouse },
      video: { ...b.video, ...c.video },
      notable: Array.isArray(c.notable) ? c.notable : b.notable,
    };
  });
}

// ---- Mouse conversion and comparison ----

/** The sensitivity that keeps the pro's eDPI at another DPI, to four decimals. */
export function convertSensitivity(proDpi: number, proSensitivity: number, yourDpi: number): number | null {
  if (!(yourDpi > 0)) return null;
  return Math.round(((proDpi * proSensitivity) / yourDpi) * 10000) / 10000;
}
