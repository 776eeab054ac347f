// The mouse figures shown on the Dashboard: eDPI, centimetres per 360° and turns across the pad.
export interface MouseSettings {
  sensitivity: number;
  zoomSensitivity: number;
  mYaw: number;
  myDpi: number;
  mousepadWidthCm: number;
  mousepadHeightCm: number;
}

export type SensitivityCategory = "low" | "medium" | "high";

export interface MouseFigures {
  edpi: number;
  cmPer360: number;
  zoomedCmPer360: number;
  turnsAcrossPad: number;
  category: SensitivityCategory;
}

const finite = (v: number, d: number) => (Number.isFinite(v) ? v : d);

/** Guards keep the figures finite: DPI at least 1, yaw/sensitivity/zoom at least 0.0001, pad at least 10 cm. */
export function mouseFigures(m: MouseSettings): MouseFigures {
  const dpi = Math.max(1, finite(m.myDpi, 800));
  const yaw = Math.max(0.0001, Math.abs(finite(m.mYaw, 0.022)));
  const sens = Math.max(0.0001, finite(m.sensitivity, 2));
  const zoom = Math.max(0.0001, finite(m.zoomSensitivity, 1));
  const padWidth = Math.max(10, finite(m.mousepadWidthCm, 45));
  const edpi = sens * dpi;
  const cmPer360 = (2.54 * 360) / (dpi * sens * yaw);
  return {
    edpi,
    cmPer360,
    zoomedCmPer360: cmPer360 / zoom,
    turnsAcrossPad: padWidth / cmPer360,
    category: sensitivityCategory(edpi),
  };
}

/** eDPI below 700 is low, up to 1200 medium, above that high. */
export function sensitivityCategory(edpi: number): SensitivityCategory {
  if (edpi < 700) return "low";
  if (edpi <= 1200) return "medium";
  return "high";
}
