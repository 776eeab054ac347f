import { describe, expect, it } from "vitest";
import { DEFAULT_CROSSHAIR } from "./crosshair";
import { DEFAULT_GAME_SETTINGS } from "./gameSettings";
import { buildProfile, checkProfile, mergeProfileGroups, profileErrorRu, profileFileName, profileText } from "./profiles";

const full = () => JSON.parse(profileText(buildProfile(DEFAULT_GAME_SETTINGS, DEFAULT_CROSSHAIR, { MOUSE1: "+attack" }, new Date(Date.UTC(2025, 0, 9, 23, 30)))));

describe("profile files", () => {
  it("are named after the UTC date and written with two-space indentation", () => {
    const p = buildProfile(DEFAULT_GAME_SETTINGS, DEFAULT_CROSSHAIR, {}, new Date(Date.UTC(2025, 0, 9, 23, 30)));
    expect(p.name).toBe("brevik_2025-01-09");
    expect(Object.keys(p)).toEqual(["version", "name", "created", "crosshair", "viewmodel", "hud", "mouse", "sound", "video", "game", "binds"]);
    expect(profileText(p)).toMatch(/^\{\n {2}"version": 1,\n {2}"name"/);
    expect(profileFileName(p.name)).toBe("brevik_2025-01-09.cs2profile.json");
    expect(profileFileName("Мой Профиль!")).toBe("____________.cs2profile.json");
    expect(profileFileName("")).toBe("profile.cs2profile.json");
  });

  it.each([
    ["not JSON", "{oops", "Файл повреждён: невалидный JSON"],
    ["an array", "[]", "Неверный формат файла"],
    ["a number", "7", "Неверный формат файла"],
    ["version 2", JSON.stringify({ ...full(), version: 2 }), "Неподдерживаемая версия профиля: 2"],
    ["no version", JSON.stringify({ ...full(), version: undefined }), "Неподдерживаемая версия профиля: undefined"],
    ["no video", JSON.stringify({ ...full(), video: undefined }), 'Профиль повреждён: отсутствует поле "video"'],
    ["crosshair before video", JSON.stringify({ ...full(), video: 1, crosshair: [] }), 'Профиль повреждён: отсутствует поле "crosshair"'],
    ["binds a list", JSON.stringify({ ...full(), binds: [] }), 'Профиль повреждён: отсутствует поле "binds"'],
  ])("refuses %s", (_n, text, message) => {
    const r = checkProfile(text);
    expect(r.ok).toBe(false);
    if (!r.ok) expect(profileErrorRu(r.error)).toBe(message);
  });

  it("sets the fields a file has, keeps the others and stores extra ones", () => {
    const data = full();
    delete data.mouse.sensitivity;
    data.mouse.myDpi = 1600;
    data.mouse.futureField = 7;
    const r = checkProfile(JSON.stringify(data));
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    const current = { ...DEFAULT_GAME_SETTINGS, mouse: { ...DEFAULT_GAME_SETTINGS.mouse, sensitivity: 3.1 } };
    const merged = mergeProfileGroups(current, r.profile.groups);
    expect(merged.mouse).toMatchObject({ sensitivity: 3.1, myDpi: 1600, futureField: 7 });
    expect(merged.video).toEqual(DEFAULT_GAME_SETTINGS.video);
  });
});
