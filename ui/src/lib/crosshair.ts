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
