import { describe, expect, it, vi } from "vitest";
import { checkForUpdate, MALFORMED_MANIFEST } from "./update";

const ORIGIN = "https://updates.halvex.test";
const HASH = "a".repeat(32) + "B".repeat(32);
const manifest = (over: Record<string, unknown> = {}) => ({
  version: "0.1.0",
  url: `${ORIGIN}/downloads/Halvex-0.1.0.exe`,
  sha256: HASH,
  notes: "Generic notes",
  ...over,
});

function run(body: unknown, { status = 200, lang = "ru" as "ru" | "en" } = {}) {
  const fetch = vi.fn(async () => new Response(typeof body === "string" ? body : JSON.stringify(body), { status }));
  return {
    fetch,
    result: checkForUpdate({ origin: `${ORIGIN}/`, currentVersion: "0.0.5", lang, fetch, now: () => 1234 }),
  };
}

describe("update check", () => {
  it("asks for the manifest uncached with lang, current and t", async () => {
    const { fetch, result } = run(manifest(), { lang: "en" });
    await result;
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${ORIGIN}/downloads/latest.json?lang=en&current=0.0.5&t=1234`);
    expect(init.cache).toBe("no-store");
  });

  it("offers a newer version, with the language's variants over the generic fields", async () => {
    const body = manifest({ url_en: `${ORIGIN}/downloads/en.exe`, notes_en: "English notes", url_ru: "", sha256_ru: "" });
    await expect(run(body, { lang: "en" }).result).resolves.toEqual({
      version: "0.1.0",
      url: `${ORIGIN}/downloads/en.exe`,
      sha256: HASH,
      notes: "English notes",
    });
    // Empty Russian variants do not override.
    await expect(run(body, { lang: "ru" }).result).resolves.toMatchObject({ url: `${ORIGIN}/downloads/Halvex-0.1.0.exe`, notes: "Generic notes" });
  });

  it.each([
    ["the same version", manifest({ version: "0.0.5" })],
    ["a two-part version", manifest({ version: "1.0" })],
  ])("offers nothing for %s", async (_name, body) => {
    await expect(run(body).result).resolves.toBeNull();
  });

  it.each([
    ["a download on another host", manifest({ url: "https://evil.test/downloads/x.exe" })],
    ["a host that only starts like ours", manifest({ url: `${ORIGIN}.evil.test/downloads/x.exe` })],
    ["a download outside /downloads/", manifest({ url: `${ORIGIN}/other/x.exe` })],
    ["a language variant on another host", manifest({ url_ru: "https://evil.test/downloads/x.exe" })],
    ["a short hash", manifest({ sha256: "abc" })],
    ["a hash with a non-hex digit", manifest({ sha256: "g".repeat(64) })],
    ["missing notes", manifest({ notes: undefined })],
    ["a numeric version", manifest({ version: 1 })],
    ["an array", [manifest()]],
    ["text that is not JSON", "<html>"],
  ])("rejects %s as malformed", async (_name, body) => {
    await expect(run(body).result).rejects.toThrow(MALFORMED_MANIFEST);
  });

  it("reports a failed response with its status", async () => {
    await expect(run(manifest(), { status: 503 }).result).rejects.toThrow("Сервер обновлений вернул HTTP 503");
  });
});
