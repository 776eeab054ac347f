import { describe, expect, it } from "vitest";
import {
  crosshairFromRaw, hudColourFromText, importPlan, parseBool, parseDecimal, previewValues, sectionFieldCount,
  type ImportSection,
} from "./proImport";

describe("raw field reading", () => {
  it.each([
    ["1.25", 1.25], ["1,25", 1.25], [" -3 ", -3], ["0", 0], ["+2.", 2], [".5", 0.5], ["1e3", 1000],
    ["", undefined], ["abc", undefined], ["1.2.3", undefined], ["800 DPI", undefined], [undefined, undefined],
  ])("decimal %j → %j", (text, value) => {
    expect(parseDecimal(text)).toBe(value);
  });

  it.each([
    ["yes", true], ["TRUE", true], ["1", true], ["Enabled", true], ["no", false], ["0", false], ["off", false],
    ["", undefined], ["   ", undefined], [undefined, undefined],
  ])("boolean %j → %j", (text, value) => {
    expect(parseBool(text)).toBe(value);
  });

  it("reads a crosshair by name, keeps a parsed 0 and defaults what is absent", () => {
    expect(crosshairFromRaw({})).toEqual({
      style: 4, size: 2, gap: -3, thickness: 1, alpha: 200, dot: false, color: 1, colorR: 255, colorG: 140, colorB: 0,
      outline: false, outlineThickness: 1, tStyle: false, useAlpha: false, fixedCrosshairGap: 3,
    });
    const c = crosshairFromRaw({
      cl_crosshairstyle: "Classic Static", cl_crosshairgap: "0", cl_crosshairsize: "1,5", cl_crosshaircolor: "Cyan",
      cl_crosshairdot: "Yes", cl_crosshairusealpha: "1", cl_crosshairalpha: "n/a", cl_crosshair_t: "yes",
    });
    expect([c.style, c.gap, c.size, c.color, c.dot, c.useAlpha, c.alpha, c.tStyle]).toEqual([4, 0, 1.5, 4, true, false, 200, true]);
  });

  it.each([
    ["Default", 0], ["default static", 1], ["Classic", 2], ["Classic Dynamic", 3], ["Legacy", 5], ["2", 4],
  ])("style %s → %d", (text, style) => {
    expect(crosshairFromRaw({ cl_crosshairstyle: text }).style).toBe(style);
  });

  it.each([["Red", 0], ["orange", 5], ["3", 3], ["mauve", 1]])("crosshair colour %s → %d", (text, colour) => {
    expect(crosshairFromRaw({ cl_crosshaircolor: text }).color).toBe(colour);
  });

  it.each([["6.4", 6], ["11", 0], ["Light Blue", 2], ["Pink", 10], ["beige", 0]])("HUD colour %s → %d", (text, c) => {
    expect(hudColourFromText(text)).toBe(c);
  });
});

const page = {
  cl_crosshairstyle: "Classic Static", cl_crosshairgap: "-2", cl_fixedcrosshairgap: "7",
  sensitivity: "0,8", zoom_sensitivity_ratio_mouse: "1", dpi: "800",
  hud_scaling: "0.9", cl_hud_color: "White", cl_radar_rotate: "No", cl_radar_hud_scale: "1.15",
  resolution: "1280 x 960", display_mode: "Fullscreen", aspect_ratio: "4:3", global_shadow_quality: "High",
  model_texture_detail: "Low", texture_filtering_mode: "Anisotropic 4X", "multisampling_anti-aliasing_mode": "4x MSAA",
  wait_for_vertical_sync: "Disabled", nvidia_reflex_low_latency: "Enabled + Boost", shader_detail: "Ultra", max_fps: "999",
  fps_max: "0", cl_autowepswitch: "0", cl_teammate_colors_show: "1", gameinstructor_enable: "no", rate: "786432",
};

describe("import by address", () => {
  it("counts and previews the present fields of the chosen sections", () => {
    expect((["crosshair", "mouse", "hud", "video", "game"] as ImportSection[]).map((s) => sectionFieldCount(page, s))).toEqual([
      2, 2, 4, 11, 6,
    ]);
    expect(previewValues(page, new Set<ImportSection>(["mouse"]))).toEqual([
      ["sensitivity", "0,8"], ["zoom_sensitivity_ratio_mouse", "1"],
    ]);
    expect(previewValues(page, new Set())).toEqual([]);
  });

  it("applies only the chosen sections and only the values it could read", () => {
    const plan = importPlan(page, new Set<ImportSection>(["mouse", "video"]));
    expect(plan.sections).toEqual(["mouse", "video"]);
    expect(plan.crosshair).toBeUndefined();
    expect(plan.hud).toBeUndefined();
    expect(plan.mouse).toEqual({ sensitivity: 0.8, zoomSensitivity: 1 });
    expect(plan.video).toEqual({
      shadowQuality: 3, textureDetail: 0, textureFilterQuality: 3, msaaSamples: 4, vsync: 0, lowLatency: 2,
      displayMode: 1, aspectRatioMode: 0, resWidth: 1280, resHeight: 960,
    });
    // the video section's max_fps reaches the game group even without the game section
    expect(plan.game).toEqual({ fpsMax: 999 });
  });

  it("reads HUD, game and crosshair sections", () => {
    const plan = importPlan(page, new Set<ImportSection>(["crosshair", "hud", "game"]));
    expect(plan.crosshair).not.toHaveProperty("fixedCrosshairGap");
    expect(plan.crosshair).toMatchObject({ style: 4, gap: -2 });
    expect(plan.hud).toEqual({ scale: 0.9, color: 1, radarRotate: false, radarIconScaleMin: 1.15 });
    expect(plan.game).toEqual({ fpsMax: 0, rate: 786432, autoWeaponSwitch: false, teammateColorsShow: true, disableHints: true });
  });

  it("ignores a resolution with a zero or no x", () => {
    expect(importPlan({ resolution: "0x960" }, new Set<ImportSection>(["video"])).video).toEqual({});
    expect(importPlan({ resolution: "1280×960" }, new Set<ImportSection>(["video"])).video).toEqual({});
  });
});
