// Geometry of the crosshair preview: the frame, the aspect modes, where each arm, the weapon
// and the HUD go. Pure numbers; components/CrosshairPreview.tsx paints them on a canvas.
import { crosshairColor, type CrosshairParams } from "./crosshair";
import type { GameSettings } from "./gameSettings";
import { hudColor } from "./settingsModel";

export const FRAME_W = 800;
export const FRAME_H = 450;
/** One game unit in frame units. */
export const GAME_UNIT = (450 / 480) * 3.5;

export type AspectModeId = "native" | "native-43" | "black-bars" | "stretched";

export interface AspectMode {
  id: AspectModeId;
  label: string;
  stage: "16:9" | "4:3";
  gameArea: "16:9" | "4:3";
  fit: "contain" | "stretch";
  resolutions: string[];
}

const RES_169 = ["1280×720", "1920×1080", "2560×1440", "3840×2160"];
const RES_43 = ["800×600", "1024×768", "1280×960", "1440×1080", "1280×1024"];

export const ASPECT_MODES: AspectMode[] = [
  { id: "native", label: "16:9 Native", stage: "16:9", gameArea: "16:9", fit: "contain", resolutions: RES_169 },
  { id: "native-43", label: "4:3 Native", stage: "4:3", gameArea: "4:3", fit: "contain", resolutions: RES_43 },
  { id: "black-bars", label: "4:3 Black Bars", stage: "16:9", gameArea: "4:3", fit: "contain", resolutions: RES_43 },
  { id: "stretched", label: "4:3 Stretched", stage: "16:9", gameArea: "4:3", fit: "stretch", resolutions: RES_43 },
];

export const aspectMode = (id: AspectModeId) => ASPECT_MODES.find((m) => m.id === id) ?? ASPECT_MODES[0];

export const SCENES = ["Mirage", "Dust 2", "Inferno", "Anubis", "Nuke", "3D Beta"] as const;
/** "3D Beta" shows the Mirage picture. */
export const scenePicture = (index: number) => (index === 5 ? 0 : Math.min(Math.max(0, index), 4));

export function parseResolution(text: string): { width: number; height: number } | null {
  const m = /^(\d+)×(\d+)$/.exec(text);
  return m ? { width: Number(m[1]), height: Number(m[2]) } : null;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The preview's frame (800×450, or 600×450 for a 4:3 stage) and its game area inside. */
export function previewLayout(mode: AspectMode): { frame: Rect; game: Rect; horizontalStretch: number } {
  const frame = mode.stage === "4:3" ? { x: 0, y: 0, w: 600, h: 450 } : { x: 0, y: 0, w: FRAME_W, h: FRAME_H };
  if (mode.gameArea === "16:9" || mode.stage === "4:3" || mode.fit === "stretch") {
    const stretch = mode.fit === "stretch" ? 16 / 9 / (4 / 3) : 1;
    return { frame, game: { ...frame }, horizontalStretch: stretch };
  }
  // 4:3 inside 16:9 with bars at the sides.
  const w = (frame.h * 4) / 3;
  return { frame, game: { x: (frame.w - w) / 2, y: 0, w, h: frame.h }, horizontalStretch: 1 };
}

export interface Segment {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export interface CrosshairShape {
  color: string;
  opacity: number;
  lineWidth: number;
  arms: Segment[];
  dot: { x: number; y: number; r: number } | null;
  /** Outline drawn first in black, 92% opacity, this much wider; null without outline. */
  outlineExtra: number | null;
}

/** The crosshair around (cx, cy), with `unit` drawing units per game unit. */
export function crosshairShape(p: CrosshairParams, cx: number, cy: number, unit: number): CrosshairShape {
  const lineWidth = Math.max(0.5, p.thickness * unit);
  const gap = p.gap * unit;
  const arm = Math.max(1, p.size * unit);
  const inner = gap;
  const outer = gap + arm;
  const arms: Segment[] = [];
  if (!p.tStyle) arms.push({ x1: cx, y1: cy - inner, x2: cx, y2: cy - outer });
  arms.push({ x1: cx, y1: cy + inner, x2: cx, y2: cy + outer });
  arms.push({ x1: cx - inner, y1: cy, x2: cx - outer, y2: cy });
  arms.push({ x1: cx + inner, y1: cy, x2: cx + outer, y2: cy });
  return {
    color: crosshairColor(p),
    opacity: p.useAlpha ? Math.min(255, Math.max(0, p.alpha)) / 255 : 1,
    lineWidth,
    arms,
    dot: p.dot ? { x: cx, y: cy, r: lineWidth / 2 } : null,
    outlineExtra: p.outline ? 2 * Math.max(0.4, p.outlineThickness * unit * 0.5) : null,
  };
}

const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Number.isFinite(n) ? n : lo));

export const WEAPON_ASPECT = 740 / 455;

export interface WeaponPlacement {
  /** Drawn width and height (before the stretched mode's widening). */
  width: number;
  height: number;
  sideMargin: number;
  bottomMargin: number;
  rightHand: boolean;
  /** Horizontal widening in the stretched mode. */
  stretch: number;
}

/** Where the weapon model sits for the viewmodel settings, in a frame of W × H. */
export function weaponPlacement(
  vm: GameSettings["viewmodel"],
  W: number,
  H: number,
  mode: AspectMode,
  resolution: { width: number; height: number } | null,
): WeaponPlacement {
  const fov = clamp(vm.fov, 54, 68);
  const offsetX = clamp(vm.offsetX, -2.5, 2.5);
  const offsetY = clamp(vm.offsetY, -2, 2);
  const offsetZ = clamp(vm.offsetZ, -2, 2);
  const f = (68 - fov) / 14;
  const aspectFactor = mode.gameArea === "4:3" ? 1.08 : 1;
  const resFactor = resolution ? clamp(Math.sqrt((1920 * 1080) / (resolution.width * resolution.height)), 0.94, 1.08) : 1;
  const scale = (1 + 0.23 * f) * (1 - 0.026 * offsetY) * aspectFactor * resFactor;
  const width = 0.66 * W * scale;
  return {
    width,
    height: width / WEAPON_ASPECT,
    sideMargin: -0.085 * W + (2.5 - offsetX) * 0.039 * W + 0.012 * f * W + 0.014 * offsetY * W,
    bottomMargin: -0.135 * H + (offsetZ + 1.5) * 0.058 * H + 0.014 * f * H - 0.012 * offsetY * H,
    rightHand: vm.rightHand,
    stretch: mode.fit === "stretch" ? 16 / 9 / (4 / 3) : 1,
  };
}

export interface HudLook {
  color: string;
  size: number;
  radar: number;
  backgroundOpacity: number;
  compactHealth: boolean;
  bomb: boolean;
  loadout: boolean;
  targetId: boolean;
}

export function hudLook(h: GameSettings["hud"]): HudLook {
  return {
    color: hudColor(h.color).hex,
    size: clamp(h.scale, 0.5, 0.95) / 0.85,
    radar: clamp(h.radarScale, 0.25, 1) / 0.35,
    backgroundOpacity: clamp(h.backgroundAlpha, 0, 1),
    compactHealth: h.healthAmmoStyle === 1,
    bomb: h.showBombUnderRadar,
    loadout: h.showLoadout,
    targetId: h.showTargetId,
  };
}
