// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { mergeOverDefaults } from "./persist";

describe("merge over defaults", () => {
  const defaults = { mouse: { sensitivity: 2, rawInput: true }, background: 0, favourites: [] as string[], map: { W: "+forward" } };

  it("fills fields a saved group lacks, keeps saved values, replaces non-group values whole", () => {
    const saved = { mouse: { sensitivity: 1.1 }, background: 3, favourites: ["x"], map: { Q: "lastinv" } };
    expect(mergeOverDefaults(defaults, saved, ["mouse"])).toEqual({
      mouse: { sensitivity: 1.1, rawInput: true },
      background: 3,
      favourites: ["x"],
      map: { Q: "lastinv" },
    });
  });

  it("ignores damaged saved state rather than breaking the store", () => {
    expect(mergeOverDefaults(defaults, null, ["mouse"])).toEqual(defaults);
    expect(mergeOverDefaults(defaults, "text", ["mouse"])).toEqual(defaults);
    const damaged = { mouse: [1, 2], background: "3", favourites: {}, unknownKey: 1 };
    expect(mergeOverDefaults(defaults, damaged, ["mouse"])).toEqual(defaults);
  });
});

describe("persisted stores", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.resetModules();
  });

  it("reload saved settings merged over the defaults under their keys", async () => {
    localStorage.setItem(
      "game-settings-storage-v3",
      JSON.stringify({ state: { mouse: { sensitivity: 0.9 }, game: { fpsMax: 0 } }, version: 0 }),
    );
    localStorage.setItem("binds-storage", JSON.stringify({ state: { binds: { F: "+lookatweapon" } }, version: 0 }));
    localStorage.setItem("theme-storage", JSON.stringify({ state: { theme: "light" }, version: 0 }));

    const { useGameSettingsStore } = await import("../stores/gameSettings");
    const { useBindsStore } = await import("../stores/binds");
    const { useThemeStore } = await import("../stores/theme");

    const s = useGameSettingsStore.getState();
    expect(s.mouse).toMatchObject({ sensitivity: 0.9, rawInput: true, myDpi: 800 });
    expect(s.game.fpsMax).toBe(0);
    expect(s.game.fpsMaxMenu).toBe(30);
    expect(s.video.resWidth).toBe(1920);
    // A saved key map is the user's whole map: removed default binds stay removed.
    expect(useBindsStore.getState().binds).toEqual({ F: "+lookatweapon" });
    expect(useThemeStore.getState().theme).toBe("light");

    useThemeStore.getState().setTheme("dark");
    expect(JSON.parse(localStorage.getItem("theme-storage")!).state).toEqual({ theme: "dark" });
  });

  it("start from the defaults when nothing is saved", async () => {
    const { useThemeStore } = await import("../stores/theme");
    const { useCrosshairStore } = await import("../stores/crosshair");
    expect(useThemeStore.getState().theme).toBe("dark");
    expect(useCrosshairStore.getState().params.alpha).toBe(200);
  });
});
