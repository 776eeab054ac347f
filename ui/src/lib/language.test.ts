import { describe, expect, it } from "vitest";
import { interfaceLanguage, updateLanguage } from "./language";

describe("interface language", () => {
  it.each([
    [null, "ru"],
    ["ru", "ru"],
    ["RU-ru", "ru"],
    ["en", "en"],
    ["EN-us", "en"],
    ["fr", "en"],
    ["", "en"],
  ])("stored %s → %s", (stored, lang) => {
    expect(interfaceLanguage(stored)).toBe(lang);
  });
});

describe("update language", () => {
  it.each([
    ["en", ["ru-RU"], "ru-RU", "en"],
    ["ru", ["en-US"], "en-US", "ru"],
    [null, ["EN-GB", "ru"], "ru", "en"],
    [null, ["de-DE"], "en-US", "ru"],
    [null, [], "en-US", "en"],
    [null, undefined, undefined, "ru"],
    ["fr", ["en"], "en", "ru"],
  ] as const)("stored %s, preferred %j, browser %s → %s", (stored, preferred, browser, lang) => {
    expect(updateLanguage(stored, preferred as readonly string[] | undefined, browser)).toBe(lang);
  });
});
