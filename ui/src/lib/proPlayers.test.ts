import { describe, expect, it } from "vitest";
import {
  BUILT_IN_PLAYERS, chooseSort, convertSensitivity, DEFAULT_PRO_FILTER, filterPlayers, mergeFetched, playerPageUrl,
  playerSlug, readProCache, shownPlayers, writeProCache, type ProPlayer,
} from "./proPlayers";
import type { ProPlayerSettings } from "./types";

const base = BUILT_IN_PLAYERS.find((p) => p.id === "zywoo")!;
const card = (over: Partial<ProPlayer> & { id: string }): ProPlayer => ({ ...base, ...over });

function answer(over: Partial<ProPlayerSettings> & Record<string, unknown> = {}): ProPlayerSettings {
  return { player_name: "ZywOo", team: "Team Vitality", source_url: "https://site/players/zywoo/", raw_fields: {}, ...over };
}

describe("built-in players", () => {
  it("has 23 distinct players with known roles and no made-up settings", () => {
    expect(BUILT_IN_PLAYERS).toHaveLength(23);
    expect(new Set(BUILT_IN_PLAYERS.map((p) => p.id)).size).toBe(23);
    expect(BUILT_IN_PLAYERS.every((p) => p.mouse.dpi === null && p.rating2024 === null)).toBe(true);
  });

  it.each([
    ["ZywOo", {}, "zywoo"], ["m0NESY", {}, "m0nesy"], ["b1t ", {}, "b1t"], ["jL.lt", {}, "jllt"],
    ["device", { device: "dev1ce" }, "dev1ce"],
  ])("slug of %s", (id, explicit, slug) => {
    expect(playerSlug(id, explicit)).toBe(slug);
  });

  it("builds the player's page address", () => {
    expect(playerPageUrl("example.org", "zywoo")).toBe("https://example.org/players/zywoo/");
  });
});

describe("card list filter and sort", () => {
  const list = [
    card({ id: "a", name: "alpha", team: "Red", realName: "Ann", role: "AWPer", rating2024: 1.1, mouse: { ...base.mouse, dpi: 400, sensitivity: 2 } }),
    card({ id: "b", name: "Bravo", team: "Blue", realName: "Bob", role: "IGL", rating2024: null, mouse: { ...base.mouse, dpi: 1600, sensitivity: 0.4 } }),
    card({ id: "c", name: "charlie", team: "Red", realName: "Cid", role: "Rifler", rating2024: 1.3, mouse: { ...base.mouse, dpi: 800, sensitivity: 0.9 } }),
  ];
  const ids = (f = {}) => filterPlayers(list, { ...DEFAULT_PRO_FILTER, ...f }).map((p) => p.id);

  it.each([
    [{}, ["c", "a", "b"]],
    [{ descending: false }, ["b", "a", "c"]],
    [{ sort: "edpi", descending: false }, ["b", "c", "a"]],
    [{ sort: "sensitivity" }, ["a", "c", "b"]],
    [{ sort: "name", descending: false }, ["a", "b", "c"]],
    [{ query: "RED" }, ["c", "a"]],
    [{ query: "bob" }, ["b"]],
    [{ role: "IGL" }, ["b"]],
    [{ query: "nobody" }, []],
  ])("%j", (f, expected) => {
    expect(ids(f)).toEqual(expected);
  });

  it("flips the active sort and starts another one descending", () => {
    const flipped = chooseSort(DEFAULT_PRO_FILTER, "rating");
    expect(flipped.descending).toBe(false);
    expect(chooseSort(flipped, "name")).toMatchObject({ sort: "name", descending: true });
  });
});

describe("merging a fetched page", () => {
  const now = new Date("2026-03-01T12:00:00Z");
  const start: ProPlayer = {
    ...base,
    team: "Vitality",
    crosshair: { ...base.crosshair, gap: -1, color: 1, dot: true },
    mouse: { ...base.mouse, dpi: 400, pollingRate: 1000 },
    video: { ...base.video, scalingMode: "Stretched" },
    notable: ["Обновлено с old: x", "a", "b", "c", "d"],
  };

  it("keeps every field the page did not give", () => {
    const merged = mergeFetched(start, answer({ raw_fields: { sensitivity: "2" } }), "site", now);
    expect(merged.mouse).toEqual({ ...start.mouse, sensitivity: 2 });
    expect(merged.crosshair).toEqual({ ...start.crosshair, colorR: null, colorG: null, colorB: null, outlineThickness: null, shareCode: null });
    expect(merged.video).toEqual(start.video);
    expect(merged.sourceUrl).toBe("https://site/players/zywoo/");
    expect(merged.settingsUpdatedAt).toBe(now.toISOString());
    expect(merged.notable.slice(1)).toEqual(["a", "b", "c"]);
    expect(merged.notable[0]).toMatch(/^Обновлено с site: /);
  });

  it("prefers typed values, then raw ones", () => {
    const merged = mergeFetched(
      start,
      answer({
        dpi: 800, crosshair_gap: 0, crosshair_style: 2, crosshair_share_code: "CSGO-aaaaa-bbbbb",
        raw_fields: {
          dpi: "1600", cl_crosshairgap: "-3", cl_crosshaircolor: "Yellow", cl_crosshairdot: "No", hz: "4000",
          resolution: "Native 1920 X 1080 (16:9)", global_shadow_quality: "Very Low", model_texture_detail: "High",
          "multisampling_anti-aliasing_mode": "2x MSAA", wait_for_vertical_sync: "Disabled", zoom_sensitivity_ratio_mouse: "1,1",
        },
      }),
      "site",
      now,
    );
    expect(merged.mouse).toMatchObject({ dpi: 800, pollingRate: 4000, zoomSensitivity: 1.1 });
    expect(merged.crosshair).toMatchObject({ gap: 0, style: 2, color: 2, dot: false, shareCode: "CSGO-aaaaa-bbbbb" });
    expect(merged.video).toMatchObject({
      resolutionW: 1920, resolutionH: 1080, shadows: "Very Low", textures: "High", msaa: true, vsync: false, scalingMode: "Stretched",
    });
  });

  it.each([
    ["Team Spirit", "Team Spirit"], ["  NAVI ", "NAVI"], ["ZywOo CS2 Settings", "Vitality"], ["unknown", "Vitality"],
    ["Team", "Vitality"], ["", "Vitality"], ["x".repeat(41), "Vitality"],
  ])("team %j → %j", (team, expected) => {
    expect(mergeFetched(start, answer({ team }), "site", now).team).toBe(expected);
  });
});

describe("cache", () => {
  it("round-trips and shows cached records over built-in ones", () => {
    const refreshed = { ...base, team: "Elsewhere", settingsUpdatedAt: "2026-01-01T00:00:00.000Z" };
    const text = writeProCache({ zywoo: refreshed }, new Date("2026-01-02T00:00:00Z"));
    expect(JSON.parse(text).updatedAt).toBe("2026-01-02T00:00:00.000Z");
    const shown = shownPlayers(BUILT_IN_PLAYERS, readProCache(text));
    expect(shown).toHaveLength(23);
    expect(shown[0].team).toBe("Elsewhere");
    expect(shown[1]).toBe(BUILT_IN_PLAYERS[1]);
  });

  it.each([null, "", "{", "[]", '{"players": 3}', '{"players": {"zywoo": {"name": 1}}}'])("unreadable cache %j is empty", (text) => {
    expect(readProCache(text)).toEqual({});
  });
});

describe("DPI converter", () => {
  it.each([
    [400, 2, 800, 1], [400, 3.09, 1600, 0.7725], [800, 1.25, 3200, 0.3125], [400, 2, 0, null],
  ])("%d DPI × %d at %d DPI → %j", (dpi, sens, yours, expected) => {
    expect(convertSensitivity(dpi, sens, yours)).toBe(expected);
  });
});
