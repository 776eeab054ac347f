// The update notice against a local update server.
import { APP_VERSION, expect, startUpdateServer, test, updateOrigin } from "./harness";

const HASH = "a".repeat(64);
const good = (version: string) => ({
  version,
  url: `${updateOrigin}/downloads/Halvex-${version}-setup.exe`,
  sha256: HASH,
  notes: `Что нового в ${version}`,
});

// No stored language: the update language follows the browser's, here Russian.
test.use({ locale: "ru-RU" });

test("a newer manifest shows the banner and its download opens the manifest's address", async ({ page, serving }) => {
  const server = await startUpdateServer(good("v0.1.0"));
  try {
    await page.goto(serving.url);
    const banner = page.getByRole("status").filter({ hasText: "Доступна Halvex v0.1.0" });
    await expect(banner).toBeVisible();
    await expect(banner).toContainText("Что нового в v0.1.0");
    const q = server.requests[0];
    expect(q.get("lang")).toBe("ru");
    expect(q.get("current")).toBe(APP_VERSION);
    expect(Number(q.get("t"))).toBeGreaterThan(0);

    await banner.getByRole("button", { name: "Скачать" }).click();
    await expect.poll(() => server.downloads).toEqual([new URL(good("v0.1.0").url).pathname]);
  } finally {
    await server.close();
  }
});

const NO_BANNER: [string, unknown][] = [
  ["an older version", good("0.0.4")],
  ["the same version", good(APP_VERSION)],
  ["a two-part version", good("1.0")],
  ["a download on another host", { ...good("0.1.0"), url: "http://127.0.0.2:47615/downloads/x.exe" }],
  ["a short hash", { ...good("0.1.0"), sha256: "a".repeat(63) }],
  ["no notes", { version: "0.1.0", url: good("0.1.0").url, sha256: HASH }],
  ["a body that is not JSON", "{version: 0.1.0"],
];

for (const [what, manifest] of NO_BANNER) {
  test(`no banner for ${what}`, async ({ page, serving }) => {
    const server = await startUpdateServer(manifest);
    try {
      await page.goto(serving.url);
      await expect.poll(() => server.requests.length).toBeGreaterThan(0);
      await expect(page.getByRole("navigation")).toBeVisible();
      await page.waitForTimeout(500); // the answer has been read; give the page time to (not) react
      await expect(page.getByText(/Доступна Halvex/)).toHaveCount(0);
    } finally {
      await server.close();
    }
  });
}
