import { describe, expect, it } from "vitest";
import { DEFAULT_GAME_SETTINGS, gameSettingsFromRaw } from "./gameSettings";
import { crosshairFromConfig, DEFAULT_CROSSHAIR } from "./crosshair";
import type { Cs2Config } from "./types";

describe("loading a configuration into the editors", () => {
  it("takes defaults for absent or unreadable values and reads each kind of field by its rule", () => {
    // Hints count as disabled only when the game says gameinstructor_enable "0".
    const empty = { ...DEFAULT_GAME_SETTINGS, game: { ...DEFAULT_GAME_SETTINGS.game, disableHints: false } };
    expect(gameSettingsFromRaw({})).toEqual(empty);
    const s = gameSettingsFromRaw({
      cl_righthand: "0",
      sensitivity: "1.35",
      viewmodel_fov: "abc",
      m_mouseaccel2: "0",
      cl_radar_rotate: "0",
      cl_autowepswitch: "true",
      gameinstructor_enable: "1",
      "setting.fullscreen": "1",
      "setting.nowindowborder": "1",
      "setting.r_csgo_cmaa_enable": "true",
    });
    expect(s.viewmodel).toMatchObject({ rightHand: false, fov: 68 });
    expect(s.mouse).toMatchObject({ sensitivity: 1.35, mouseAccel: false, rawInput: true });
    expect(s.hud.radarRotate).toBe(false);
    expect(s.game).toMatchObject({ autoWeaponSwitch: true, disableHints: false });
    expect(s.video).toMatchObject({ displayMode: 2, cmaaEnable: false });
    expect(gameSettingsFromRaw({ "setting.fullscreen": "0" }).video.displayMode).toBe(0);
    expect(gameSettingsFromRaw({ m_mouseaccel2: "1" }).mouse.mouseAccel).toBe(true);
  });

  it("reads the crosshair, with the defaults as a whole when no style is set", () => {
    const base = { crosshair: { style: null }, raw: {} } as unknown as Cs2Config;
    expect(crosshairFromConfig(base)).toEqual(DEFAULT_CROSSHAIR);
    const cfg = {
      crosshair: { style: "4", size: "2.5", gap: "-1.5", thickness: "0.5", dot: "1", color: "5", alpha: "x", outline: "0", outline_thickness: "1", t_style: "1", use_alpha: "0", share_code: null },
      raw: { cl_crosshaircolor_r: "0", cl_crosshaircolor_g: "255" },
    } as unknown as Cs2Config;
    expect(crosshairFromConfig(cfg)).toEqual({
      style: 4, size: 2.5, gap: -1.5, thickness: 0.5, alpha: 200, dot: true, color: 5,
      colorR: 0, colorG: 255, colorB: 255, outline: false, outlineThickness: 1, tStyle: true, useAlpha: false, fixedCrosshairGap: 3,
    });
  });
});

describe("field reading rules", () => {
  type Pick = (s: ReturnType<typeof gameSettingsFromRaw>) => unknown;
  const rightHand: Pick = (s) => s.viewmodel.rightHand;
  const rawInput: Pick = (s) => s.mouse.rawInput;
  const radarRotate: Pick = (s) => s.hud.radarRotate;
  const centered: Pick = (s) => s.hud.radarAlwaysCentered;
  const displayMode: Pick = (s) => s.video.displayMode;
  const hints: Pick = (s) => s.game.disableHints;
  it.each<[string, Record<string, string>, Pick, unknown]>([
    ["right hand when absent", {}, rightHand, true],
    ["left hand for 0", { cl_righthand: "0" }, rightHand, false],
    ["right hand for any other text", { cl_righthand: "false" }, rightHand, true],
    ["not-zero: absent is on", {}, rawInput, true],
    ["not-zero: 0 is off", { m_rawinput: "0" }, rawInput, false],
    ["flag: absent keeps the default on", {}, radarRotate, true],
    ["flag: absent keeps the default off", {}, centered, false],
    ["flag: 1", { cl_radar_always_centered: "1" }, centered, true],
    ["flag: true", { cl_radar_always_centered: "true" }, centered, true],
    ["flag: any other text is off", { cl_radar_rotate: "yes" }, radarRotate, false],
    ["display mode default when absent", {}, displayMode, 1],
    ["windowed when not fullscreen", { "setting.fullscreen": "0", "setting.nowindowborder": "1" }, displayMode, 0],
    ["fullscreen", { "setting.fullscreen": "1" }, displayMode, 1],
    ["fullscreen with border 0", { "setting.fullscreen": "1", "setting.nowindowborder": "0" }, displayMode, 1],
    ["borderless", { "setting.fullscreen": "1", "setting.nowindowborder": "1" }, displayMode, 2],
    ["hints disabled only for 0", { gameinstructor_enable: "0" }, hints, true],
  ])("%s", (_name, raw, pick, expected) => expect(pick(gameSettingsFromRaw(raw))).toBe(expected));
});
