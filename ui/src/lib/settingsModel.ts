// Fixed tables and calculators of the Constructor's tabs: the HUD palette, the mouse
// calculator and DPI converter, the video presets and resolutions, and the video record the
// back end writes into cs2_video.txt.
import type { GameSettings } from "./gameSettings";
import type { VideoConfigInput, VideoRecommendation } from "./types";

export interface HudColor {
  value: number;
  label: string;
  hex: string;
}

export const HUD_COLORS: HudColor[] = [
  { value: 0, label: "Team Color", hex: "#d9d2b6" },
  { value: 1, label: "White", hex: "#f4f6f8" },
  { value: 2, label: "Light Blue", hex: "#4fc3ff" },
  { value: 3, label: "Blue", hex: "#5f7cff" },
  { value: 4, label: "Purple", hex: "#b765ff" },
  { value: 5, label: "Red", hex: "#ff544f" },
  { value: 6, label: "Orange", hex: "#ff9b2f" },
  { value: 7, label: "Yellow", hex: "#ffe15c" },
  { value: 8, label: "Green", hex: "#58e36f" },
  { value: 9, label: "Teal", hex: "#2be0c7" },
  { value: 10, label: "Pink", hex: "#ff78c8" },
];

/** The HUD palette entry of a colour number, rounded and clamped to 0–10. */
export function hudColor(value: number): HudColor {
  const i = Math.min(10, Math.max(0, Math.round(Number.isFinite(value) ? value : 0)));
  return HUD_COLORS[i];
}

// --- Mouse ---

export type SensitivityBand = "low" | "medium" | "high";

export interface MouseFigures {
  edpi: number;
  cmPer360: number;
  zoomedCmPer360: number;
  /** Full turns across the pad's width. */
  turnsAcrossPad: number;
  band: SensitivityBand;
}

export function mouseFigures(m: GameSettings["mouse"]): MouseFigures {
  const dpi = Math.max(1, m.myDpi);
  const yaw = Math.max(0.0001, Math.abs(m.mYaw));
  const sens = Math.max(0.0001, m.sensitivity);
  const zoom = Math.max(0.0001, m.zoomSensitivity);
  const padWidth = Math.max(10, m.mousepadWidthCm);
  const edpi = sens * dpi;
  const cmPer360 = (2.54 * 360) / (dpi * sens * yaw);
  return {
    edpi,
    cmPer360,
    zoomedCmPer360: cmPer360 / zoom,
    turnsAcrossPad: padWidth / cmPer360,
    band: edpi < 700 ? "low" : edpi <= 1200 ? "medium" : "high",
  };
}

export interface DpiConversion {
  sensitivity: number;
  /** "low" below 0.1, "high" above 10: the result cannot be applied. */
  outOfRange: "low" | "high" | null;
}

/** The sensitivity that keeps the same eDPI at a new DPI, to four decimals. */
export function convertSensitivity(sensitivity: number, currentDpi: number, newDpi: number): DpiConversion {
  const raw = newDpi > 0 ? (sensitivity * currentDpi) / newDpi : NaN;
  const value = Number.isFinite(raw) ? Number(raw.toFixed(4)) : 0;
  return { sensitivity: value, outOfRange: value < 0.1 ? "low" : value > 10 ? "high" : null };
}

// --- Video ---

export interface ResolutionChoice {
  label: string;
  width: number;
  height: number;
  aspectRatioMode: number;
}

export const VIDEO_RESOLUTIONS: ResolutionChoice[] = [
  { label: "1024×768 (4:3)", width: 1024, height: 768, aspectRatioMode: 0 },
  { label: "1280×960 (4:3)", width: 1280, height: 960, aspectRatioMode: 0 },
  { label: "1440×1080 (4:3)", width: 1440, height: 1080, aspectRatioMode: 0 },
  { label: "1280×1024 (5:4)", width: 1280, height: 1024, aspectRatioMode: 0 },
  { label: "1366×768 (16:9)", width: 1366, height: 768, aspectRatioMode: 1 },
  { label: "1920×1080 (16:9)", width: 1920, height: 1080, aspectRatioMode: 1 },
  { label: "2560×1440 (16:9)", width: 2560, height: 1440, aspectRatioMode: 1 },
  { label: "3440×1440 (21:9)", width: 3440, height: 1440, aspectRatioMode: 2 },
];

export const REFRESH_RATES = [60, 75, 100, 120, 144, 165, 240, 360];

export type VideoGroup = GameSettings["video"];

export interface VideoPreset {
  name: "Competitive" | "Balanced" | "Quality";
  values: Partial<VideoGroup>;
}

const levels = (shader: number, texture: number, shadow: number, particle: number, ao: number) => ({
  shaderQuality: shader, textureDetail: texture, shadowQuality: shadow, particleDetail: particle, aoDetail: ao,
});

export const VIDEO_PRESETS: VideoPreset[] = [
  {
    name: "Competitive",
    values: { ...levels(0, 0, 0, 0, 0), textureFilterQuality: 0, msaaSamples: 0, cmaaEnable: false, vsync: 0, lowLatency: 2, cpuLevel: 2, gpuLevel: 1, gpuMemLevel: 1, fsrDetail: 0 },
  },
  {
    name: "Balanced",
    values: { ...levels(1, 1, 1, 1, 1), textureFilterQuality: 2, msaaSamples: 0, cmaaEnable: true, vsync: 0, lowLatency: 1, cpuLevel: 2, gpuLevel: 2, gpuMemLevel: 2, fsrDetail: 0 },
  },
  {
    name: "Quality",
    values: { ...levels(3, 3, 4, 3, 4), textureFilterQuality: 5, msaaSamples: 4, cmaaEnable: false, vsync: 0, lowLatency: 1, cpuLevel: 3, gpuLevel: 3, gpuMemLevel: 3, fsrDetail: 0 },
  },
];

/** The record write_video_config takes, field by field from the video group. */
export function videoConfigInput(v: VideoGroup): VideoConfigInput {
  const u = (n: number) => Math.max(0, Math.round(n));
  return {
    resolution_width: u(v.resWidth),
    resolution_height: u(v.resHeight),
    refresh_rate: u(v.refreshRate),
    display_mode: u(v.displayMode),
    aspect_ratio_mode: u(v.aspectRatioMode),
    vsync: u(v.vsync),
    shader_quality: u(v.shaderQuality),
    texture_filter_quality: u(v.textureFilterQuality),
    msaa_samples: u(v.msaaSamples),
    cmaa_enable: v.cmaaEnable,
    shadow_quality: u(v.shadowQuality),
    texture_detail: u(v.textureDetail),
    particle_detail: u(v.particleDetail),
    ao_detail: u(v.aoDetail),
    fsr_detail: Math.round(v.fsrDetail),
    low_latency: u(v.lowLatency),
    cpu_level: u(v.cpuLevel),
    gpu_level: u(v.gpuLevel),
    gpu_mem_level: u(v.gpuMemLevel),
    high_dpi: v.highDpi,
  };
}

/** The video fields a hardware recommendation sets (its non-null values only). */
export function recommendationValues(r: VideoRecommendation): Partial<VideoGroup> {
  const c = r.config;
  const map: [keyof VideoConfigInput, keyof VideoGroup][] = [
    ["shader_quality", "shaderQuality"],
    ["texture_detail", "textureDetail"],
    ["shadow_quality", "shadowQuality"],
    ["msaa_samples", "msaaSamples"],
    ["particle_detail", "particleDetail"],
    ["ao_detail", "aoDetail"],
    ["vsync", "vsync"],
    ["texture_filter_quality", "textureFilterQuality"],
    ["low_latency", "lowLatency"],
  ];
  const out: Record<string, unknown> = {};
  for (const [from, to] of map) if (c[from] !== null && c[from] !== undefined) out[to] = c[from];
  return out as Partial<VideoGroup>;
}
