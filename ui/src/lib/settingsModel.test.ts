import { describe, expect, it } from "vitest";
import { crosshairAdvice, crosshairColor, DEFAULT_CROSSHAIR } from "./crosshair";
import { crosshairShape, GAME_UNIT, weaponPlacement, aspectMode } from "./crosshairPreview";
import { DEFAULT_GAME_SETTINGS } from "./gameSettings";
import { convertSensitivity, hudColor, mouseFigures, recommendationValues, videoConfigInput } from "./settingsModel";

describe("mouse calculator", () => {
  it("gives eDPI, cm per 360° and the band", () => {
    const f = mouseFigures({ ...DEFAULT_GAME_SETTINGS.mouse, sensitivity: 2, myDpi: 800, zoomSensitivity: 0.5 });
    expect(f.edpi).toBe(1600);
    expect(f.cmPer360).toBeCloseTo(25.977, 2);
    expect(f.zoomedCmPer360).toBeCloseTo(51.955, 2);
    expect(f.turnsAcrossPad).toBeCloseTo(45 / 25.977, 2);
    expect(f.band).toBe("high");
    expect(mouseFigures({ ...DEFAULT_GAME_SETTINGS.mouse, sensitivity: 1.5, myDpi: 800 }).band).toBe("medium");
    expect(mouseFigures({ ...DEFAULT_GAME_SETTINGS.mouse, sensitivity: 0.8, myDpi: 800 }).band).toBe("low");
    // Zero DPI and yaw are kept from dividing by zero.
    expect(Number.isFinite(mouseFigures({ ...DEFAULT_GAME_SETTINGS.mouse, myDpi: 0, mYaw: 0 }).cmPer360)).toBe(true);
  });

  it.each([
    [2, 800, 1600, 1, null],
    [1.23456, 800, 400, 2.4691, null],
    [0.5, 400, 3200, 0.0625, "low"],
    [8, 1600, 800, 16, "high"],
  ])("converts sensitivity %s from %s to %s DPI", (sens, from, to, result, out) => {
    expect(convertSensitivity(sens, from, to)).toEqual({ sensitivity: result, outOfRange: out });
  });
});

describe("crosshair advice and colours", () => {
  it("lists the advice in its order", () => {
    const p = { ...DEFAULT_CROSSHAIR, style: 1, outline: true, useAlpha: false, alpha: 100, tStyle: true, dot: true, size: 0, gap: -6 };
    expect(crosshairAdvice(p).map((a) => a.key)).toEqual(["outlineDynamic", "alphaIgnored", "tDot", "sizeZero"]);
    expect(crosshairAdvice({ ...DEFAULT_CROSSHAIR, size: 9, gap: -6 }).map((a) => a.key)).toEqual(["sizeLarge", "gapNegative"]);
    expect(crosshairAdvice({ ...DEFAULT_CROSSHAIR, gap: -5 })).toEqual([]);
  });
  it.each([
    [{ color: 0 }, "#ff2d2d"], [{ color: 3 }, "#4d6bff"], [{ color: 9 }, "#00ff00"],
    [{ color: 5, colorR: 300, colorG: -4, colorB: 127.6 }, "#ff0080"],
  ])("colour %j → %s", (over, hex) => expect(crosshairColor({ ...DEFAULT_CROSSHAIR, ...over })).toBe(hex));
  it("clamps the HUD colour", () => {
    expect([hudColor(-2).label, hudColor(4.4).label, hudColor(99).label]).toEqual(["Team Color", "Purple", "Pink"]);
  });
});

describe("preview geometry", () => {
  it("draws the arms from the gap outwards, without the top arm in T style", () => {
    const s = crosshairShape({ ...DEFAULT_CROSSHAIR, size: 2, gap: 1, thickness: 0, tStyle: true, alpha: 51 }, 400, 225, GAME_UNIT);
    expect(s.arms).toHaveLength(3);
    expect(s.arms[0].y1).toBeCloseTo(225 + GAME_UNIT);
    expect(s.arms[0].y2).toBeCloseTo(225 + 3 * GAME_UNIT);
    expect(s.lineWidth).toBe(0.5);
    expect(s.opacity).toBeCloseTo(0.2);
    expect(s.outlineExtra).toBeNull();
  });
  it("places the weapon from the viewmodel", () => {
    const w = weaponPlacement(DEFAULT_GAME_SETTINGS.viewmodel, 800, 450, aspectMode("native"), { width: 1920, height: 1080 });
    expect(w.width).toBeCloseTo(528);
    expect(w.sideMargin).toBeCloseTo(-68);
    expect(w.bottomMargin).toBeCloseTo(-60.75);
    expect(weaponPlacement(DEFAULT_GAME_SETTINGS.viewmodel, 800, 450, aspectMode("stretched"), null).stretch).toBeCloseTo(4 / 3);
  });
});

describe("video record", () => {
  it("maps every video field and takes only the non-null recommendation values", () => {
    const input = videoConfigInput({ ...DEFAULT_GAME_SETTINGS.video, displayMode: 2, fsrDetail: -1, cmaaEnable: true });
    expect(Object.keys(input)).toHaveLength(20);
    expect(input).toMatchObject({ resolution_width: 1920, display_mode: 2, fsr_detail: -1, cmaa_enable: true, high_dpi: false });
    expect(recommendationValues({ preset_name: "High", reasons: [], warnings: [], config: { shader_quality: 2, vsync: null, msaa_samples: 4 } }))
      .toEqual({ shaderQuality: 2, msaaSamples: 4 });
  });
});

describe("favourite crosshairs", () => {
  it("names an empty entry by its number, keeps 20 and drops the oldest", async () => {
    const { withFavourite } = await import("./crosshair");
    let list = withFavourite([], "  ", DEFAULT_CROSSHAIR, new Date(1000));
    expect(list[0]).toMatchObject({ id: "custom-1000", name: "Прицел 1", createdAt: new Date(1000).toISOString() });
    list = withFavourite(list, " Mine ", DEFAULT_CROSSHAIR, new Date(1000));
    expect(list.map((f) => [f.id, f.name])).toEqual([["custom-1001", "Mine"], ["custom-1000", "Прицел 1"]]);
    for (let i = 0; i < 19; i++) list = withFavourite(list, "", DEFAULT_CROSSHAIR, new Date(2000 + i), (n) => `Crosshair ${n}`);
    expect(list).toHaveLength(20);
    expect(list[0].name).toBe("Crosshair 21");
    expect(list.at(-1)!.name).toBe("Mine");
  });
});
