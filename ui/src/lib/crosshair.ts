import { readNumber } from "./gameSettings";
import type { Cs2Config } from "./types";

export interface CrosshairParams {
  style: number;
  size: number;
  gap: number;
  thickness: number;
  alpha: number;
  dot: boolean;
  color: number;
  colorR: number;
  colorG: number;
  colorB: number;
  outline: boolean;
  outlineThickness: number;
  tStyle: boolean;
  useAlpha: boolean;
  fixedCrosshairGap: number;
}

export const DEFAULT_CROSSHAIR: CrosshairParams = {
  style: 4, size: 2, gap: 0, thickness: 1, alpha: 200, dot: false, color: 1, colorR: 255, colorG: 140,
  colorB: 0, outline: false, outlineThickness: 1, tStyle: false, useAlpha: true, fixedCrosshairGap: 3,
};

const int = (t: string | null | undefined, d: number) => {
  const n = readNumber(t ?? undefined, NaN);
  return Number.isFinite(n) ? Math.trunc(n) : d;
};
const dec = (t: string | null | undefined, d: number) => readNumber(t ?? undefined, d);

/** The crosshair parameters a configuration holds; the defaults when it names no style. */
export function crosshairFromConfig(config: Cs2Config): CrosshairParams {
  const c = config.crosshair;
  const d = DEFAULT_CROSSHAIR;
  if (c.style === null || c.style === undefined) return { ...d };
  const raw = config.raw ?? {};
  return {
    style: int(c.style, d.style),
    size: dec(c.size, d.size),
    gap: dec(c.gap, d.gap),
    thickness: dec(c.thickness, d.thickness),
    alpha: int(c.alpha, d.alpha),
    dot: c.dot === "1",
    color: int(c.color, d.color),
    colorR: int(raw["cl_crosshaircolor_r"], 255),
    colorG: int(raw["cl_crosshaircolor_g"], 255),
    colorB: int(raw["cl_crosshaircolor_b"], 255),
    outline: c.outline === "1",
    outlineThickness: dec(c.outline_thickness, d.outlineThickness),
    tStyle: c.t_style === "1",
    useAlpha: c.use_alpha !== "0",
    fixedCrosshairGap: dec(raw["cl_fixedcrosshairgap"], d.fixedCrosshairGap),
  };
}

/** Preview colours of the game's crosshair colour numbers; 5 is the custom RGB. */
export const CROSSHAIR_COLORS: Record<number, string> = {
  0: "#ff2d2d", 1: "#00ff00", 2: "#ffff00", 3: "#4d6bff", 4: "#00ffff",
};

const channel = (n: number) => Math.min(255, Math.max(0, Math.round(Number.isFinite(n) ? n : 0)));

/** The colour the preview draws: the palette, the custom RGB for 5, colour 1 for anything else. */
export function crosshairColor(p: Pick<CrosshairParams, "color" | "colorR" | "colorG" | "colorB">): string {
  if (p.color === 5) {
    const hex = (n: number) => channel(n).toString(16).padStart(2, "0");
    return `#${hex(p.colorR)}${hex(p.colorG)}${hex(p.colorB)}`;
  }
  return CROSSHAIR_COLORS[p.color] ?? CROSSHAIR_COLORS[1];
}

export type AdviceKey = "outlineDynamic" | "alphaIgnored" | "tDot" | "sizeZero" | "sizeLarge" | "gapNegative";
export interface Advice {
  kind: "warning" | "info";
  key: AdviceKey;
  values: Record<string, number>;
}

/** Hints about settings that do not do what the player may expect, in a fixed order. */
export function crosshairAdvice(p: CrosshairParams): Advice[] {
  const out: Advice[] = [];
  if ((p.style === 0 || p.style === 1) && p.outline) out.push({ kind: "warning", key: "outlineDynamic", values: {} });
  if (!p.useAlpha && p.alpha < 255) out.push({ kind: "info", key: "alphaIgnored", values: { alpha: p.alpha } });
  if (p.tStyle && p.dot) out.push({ kind: "info", key: "tDot", values: {} });
  if (p.size === 0) out.push({ kind: "warning", key: "sizeZero", values: {} });
  if (p.size > 8) out.push({ kind: "info", key: "sizeLarge", values: { size: p.size } });
  if (p.gap < -5 && p.style >= 2) out.push({ kind: "info", key: "gapNegative", values: {} });
  return out;
}

export interface CrosshairPreset {
  name: string;
  params: CrosshairParams;
}

const preset = (name: string, over: Partial<CrosshairParams>): CrosshairPreset => ({
  name,
  params: { ...DEFAULT_CROSSHAIR, ...over },
});

/** The built-in crosshair profiles. */
export const CROSSHAIR_PRESETS: CrosshairPreset[] = [
  preset("Compact Green", { style: 4, color: 1, size: 1.5, gap: -3, thickness: 0.5, dot: false, outline: false, alpha: 255 }),
  preset("Thin Cyan", { style: 4, color: 4, size: 2, gap: -2, thickness: 0.5, dot: false, outline: true, outlineThickness: 0.5, alpha: 230 }),
  preset("Dot Yellow", { style: 4, color: 2, size: 0, gap: -5, thickness: 1, dot: true, outline: true, outlineThickness: 1, alpha: 255 }),
  preset("Classic White", { style: 5, color: 0, size: 2.5, gap: -1, thickness: 1, dot: false, outline: true, outlineThickness: 1, alpha: 255 }),
];

/** Parameters from outside (a profile file) over the defaults, so the store never holds holes. */
export function crosshairFromUnknown(value: Record<string, unknown>): CrosshairParams {
  const out = { ...DEFAULT_CROSSHAIR } as Record<string, unknown>;
  for (const [k, v] of Object.entries(value)) {
    if (!(k in out)) {
      out[k] = v;
      continue;
    }
    if (typeof v === typeof out[k]) out[k] = v;
  }
  return out as unknown as CrosshairParams;
}

export interface CrosshairFavourite {
  id: string;
  name: string;
  params: CrosshairParams;
  createdAt: string;
}

export const MAX_FAVOURITES = 20;

/**
 * The list with a new favourite in front (newest first, the oldest dropped past 20). An empty
 * name becomes the fallback for the favourite's number (Russian "Прицел {n}" by default).
 */
export function withFavourite(
  list: CrosshairFavourite[],
  name: string,
  params: CrosshairParams,
  now: Date,
  fallbackName: (n: number) => string = (n) => `Прицел ${n}`,
): CrosshairFavourite[] {
  const trimmed = name.trim();
  let id = `custom-${now.getTime()}`;
  // Two saves within one millisecond must still get distinct ids.
  for (let k = 1; list.some((f) => f.id === id); k++) id = `custom-${now.getTime() + k}`;
  const favourite: CrosshairFavourite = {
    id,
    name: trimmed || fallbackName(list.length + 1),
    params: { ...params },
    createdAt: now.toISOString(),
  };
  return [favourite, ...list].slice(0, MAX_FAVOURITES);
}
