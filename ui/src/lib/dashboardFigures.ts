import { DEFAULT_CROSSHAIR, type CrosshairParams } from "./crosshair";
import { readNumber } from "./gameSettings";
import type { Cs2Config } from "./types";

// Figures of the Dashboard's tiles and sections, as numbers; the page adds the units.
/** Gigabytes with one decimal from mebibytes; null when 0 or absent ("no data"). */
export function gigabytes(mb: number | null | undefined): string | null {
  if (!mb) return null;
  return (mb / 1024).toFixed(1);
}

/** A clock as GHz with two decimals from 1000 MHz on, else MHz; null when 0 or absent. */
export function frequency(mhz: number | null | undefined): { value: string; unit: "ghz" | "mhz" } | null {
  if (!mhz) return null;
  return mhz >= 1000 ? { value: (mhz / 1000).toFixed(2), unit: "ghz" } : { value: String(mhz), unit: "mhz" };
}

/** (total − available) / total × 100, rounded; null without a total. */
export function memoryUsePercent(totalMb: number, availableMb: number): number | null {
  if (!(totalMb > 0)) return null;
  return Math.round(((totalMb - availableMb) / totalMb) * 100);
}

/** The crosshair preview's aspect: 4:3 when the aspect mode is 0 or width / height is below 1.45. */
export function previewAspect(video: { aspectRatioMode: number; resWidth: number; resHeight: number }): "4:3" | "16:9" {
  if (video.aspectRatioMode === 0) return "4:3";
  const { resWidth: w, resHeight: h } = video;
  if (w > 0 && h > 0 && w / h < 1.45) return "4:3";
  return "16:9";
}

/**
 * The crosshair as the game's configuration holds it, field by field: an absent field takes the
 * editor's default (unlike loading into the editor, where a missing style means all defaults).
 */
export function configCrosshair(config: Cs2Config | null): CrosshairParams {
  const d = DEFAULT_CROSSHAIR;
  if (!config) return { ...d };
  const c = config.crosshair;
  const raw = config.raw ?? {};
  const num = (t: string | null | undefined, def: number) => readNumber(t ?? undefined, def);
  const int = (t: string | null | undefined, def: number) => Math.trunc(num(t, def));
  return {
    ...d,
    style: int(c.style, d.style),
    alpha: int(c.alpha, d.alpha),
    size: num(c.size, d.size),
    gap: num(c.gap, d.gap),
    thickness: num(c.thickness, d.thickness),
    outlineThickness: num(c.outline_thickness, d.outlineThickness),
    dot: c.dot === "1",
    outline: c.outline === "1",
    tStyle: c.t_style === "1",
    useAlpha: c.use_alpha !== "0",
    color: int(c.color, d.color),
    colorR: int(raw["cl_crosshaircolor_r"], d.colorR),
    colorG: int(raw["cl_crosshaircolor_g"], d.colorG),
    colorB: int(raw["cl_crosshaircolor_b"], d.colorB),
  };
}

/** Whether the configuration names any crosshair setting at all. */
export function hasCrosshair(config: Cs2Config | null): boolean {
  if (!config) return false;
  return Object.entries(config.crosshair).some(([key, v]) => key !== "share_code" && v !== null && v !== "");
}
