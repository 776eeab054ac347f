import { describe, expect, it } from "vitest";
import { DEFAULT_CROSSHAIR } from "./crosshair";
import { configCrosshair, frequency, gigabytes, hasCrosshair, memoryUsePercent, previewAspect } from "./dashboardFigures";
import { mouseFigures } from "./mouseFigures";
import { notFoundReason } from "./notFoundReason";
import { withProfileLabel } from "./profileLabels";
import type { Cs2Config, Cs2Detection } from "./types";

describe("mouse tile", () => {
  const base = { sensitivity: 2, zoomSensitivity: 1, mYaw: 0.022, myDpi: 800, mousepadWidthCm: 45, mousepadHeightCm: 40 };
  it.each([
    [{}, 1600, "26.0", "high", "1.73"],
    [{ sensitivity: 1.25, myDpi: 400 }, 500, "83.1", "low", "0.54"],
    [{ sensitivity: 1.5 }, 1200, "34.6", "medium", "1.30"],
    [{ sensitivity: 0.875, myDpi: 800 }, 700, "59.4", "medium", "0.76"],
    [{ sensitivity: 3, myDpi: 1600, mousepadWidthCm: 90 }, 4800, "8.7", "high", "10.39"],
  ])("%o → eDPI %d, %s cm/360°, %s, %s turns", (over, edpi, cm, category, turns) => {
    const f = mouseFigures({ ...base, ...over });
    expect(Math.round(f.edpi)).toBe(edpi);
    expect(f.cmPer360.toFixed(1)).toBe(cm);
    expect(f.category).toBe(category);
    expect(f.turnsAcrossPad.toFixed(2)).toBe(turns);
  });

  it("stays finite for zero or broken settings", () => {
    const f = mouseFigures({ ...base, sensitivity: 0, myDpi: 0, mYaw: Number.NaN, mousepadWidthCm: 0 });
    for (const v of [f.edpi, f.cmPer360, f.turnsAcrossPad, f.zoomedCmPer360]) expect(Number.isFinite(v)).toBe(true);
  });
});

describe("Steam profile labels", () => {
  it.each([
    ["  Основной  ", "Основной"],
    ["x".repeat(60), "x".repeat(48)],
    ["  " + "я".repeat(50), "я".repeat(48)],
    ["🎮".repeat(50), "🎮".repeat(48)],
  ])("%j is stored as %j", (input, stored) => {
    expect(withProfileLabel({}, "1", input)).toEqual({ "1": stored });
  });

  it("removes the entry for an empty or blank label and leaves the others", () => {
    const labels = { "1": "Main", "2": "Smurf" };
    expect(withProfileLabel(labels, "1", "   ")).toEqual({ "2": "Smurf" });
    expect(withProfileLabel(labels, "2", "")).toEqual({ "1": "Main" });
    expect(labels).toEqual({ "1": "Main", "2": "Smurf" });
  });
});

describe("hardware and video figures", () => {
  it.each([
    [32768, "32.0"], [16303, "15.9"], [0, null], [null, null],
  ])("%s MB → %s GB", (mb, gb) => expect(gigabytes(mb)).toBe(gb));

  it.each([
    [4700, { value: "4.70", unit: "ghz" }], [1000, { value: "1.00", unit: "ghz" }], [999, { value: "999", unit: "mhz" }], [0, null],
  ])("%d MHz", (mhz, shown) => expect(frequency(mhz)).toEqual(shown));

  it("memory use is the used share, rounded", () => {
    expect(memoryUsePercent(32768, 16384)).toBe(50);
    expect(memoryUsePercent(16000, 5000)).toBe(69);
    expect(memoryUsePercent(0, 0)).toBeNull();
  });

  it.each([
    [{ aspectRatioMode: 1, resWidth: 1280, resHeight: 1024 }, "4:3"],
    [{ aspectRatioMode: 0, resWidth: 1920, resHeight: 1080 }, "4:3"],
    [{ aspectRatioMode: 1, resWidth: 1920, resHeight: 1080 }, "16:9"],
    [{ aspectRatioMode: 2, resWidth: 1440, resHeight: 1000 }, "4:3"],
    [{ aspectRatioMode: 1, resWidth: 1450, resHeight: 1000 }, "16:9"],
  ])("preview aspect of %o is %s", (video, aspect) => expect(previewAspect(video)).toBe(aspect));
});

describe("why the game was not found", () => {
  const det = (found: boolean, profiles: number): Cs2Detection => ({
    found, install_path: null, cfg_path: null, userdata_cfg_path: null, steam_id: null,
    steam_profiles: Array.from({ length: profiles }, (_, i) => ({ steam_id: String(i), userdata_cfg_path: "/x", last_modified_unix: null })),
  });
  it.each([
    [null, null, null],
    [det(true, 1), null, null],
    [det(true, 1), "cs2.exe не найден в указанной папке: /tmp", null],
    [det(false, 0), null, "no_steam"],
    [det(false, 2), null, "no_game"],
    [det(false, 0), "cs2.exe не найден в указанной папке: D:\\Games", "folder_rejected"],
    [null, "cs2.exe не найден в указанной папке: D:\\Games", "folder_rejected"],
  ])("%#", (d, error, reason) => expect(notFoundReason(d, error)).toBe(reason));
});

describe("the configuration's crosshair", () => {
  const config = (crosshair: Partial<Cs2Config["crosshair"]>, raw: Record<string, string> = {}) =>
    ({ crosshair: { style: null, size: null, gap: null, thickness: null, dot: null, color: null, alpha: null, outline: null,
      outline_thickness: null, t_style: null, use_alpha: null, share_code: null, ...crosshair }, raw }) as Cs2Config;

  it("reads each field, an absent one taking the default", () => {
    const p = configCrosshair(config({ size: "3", gap: "-2.5", dot: "1", outline: "true", use_alpha: "0", alpha: "120.7" }));
    expect(p).toMatchObject({ style: 4, size: 3, gap: -2.5, thickness: 1, dot: true, outline: false, useAlpha: false, alpha: 120 });
    expect(configCrosshair(null)).toEqual(DEFAULT_CROSSHAIR);
  });

  it("counts as configured when any crosshair field is set", () => {
    expect(hasCrosshair(null)).toBe(false);
    expect(hasCrosshair(config({}))).toBe(false);
    expect(hasCrosshair(config({ share_code: "CSGO-x" }))).toBe(false);
    expect(hasCrosshair(config({ size: "3" }))).toBe(true);
  });
});
