// The frame: navigation, language, theme and the page policy, in serve mode.
import { NAV, expect, openRoute, routeOf, test } from "./harness";

test("navigation reaches all eight routes and highlights the current one", async ({ app }) => {
  const nav = app.getByRole("navigation");
  await expect(nav.getByRole("link")).toHaveCount(NAV.length);
  for (const item of [...NAV.slice(1), NAV[0]]) {
    await openRoute(app, item.path);
    const current = nav.locator('a[aria-current="page"]');
    await expect(current).toHaveCount(1);
    await expect(current).toContainText(item.ru);
    await expect(app.getByRole("heading", { level: 1 })).toBeVisible();
  }
  // An unknown route falls back to the dashboard.
  await app.evaluate(() => (window.location.hash = "#/no-such-page"));
  await expect.poll(() => routeOf(app)).toBe("/");
});

test("the language starts Russian, switches every shell text and survives a reload", async ({ app }) => {
  const nav = app.getByRole("navigation");
  const languageButton = app.getByRole("button", { name: /^(Язык|Language)$/ });
  for (const item of NAV) await expect(nav).toContainText(item.ru);
  await expect(languageButton).toHaveText("EN");
  await expect(app.getByRole("button", { name: "Свернуть" })).toBeVisible();
  await expect(app.getByRole("button", { name: "Закрыть" })).toBeVisible();

  await languageButton.click();
  for (const item of NAV) await expect(nav).toContainText(item.en);
  await expect(languageButton).toHaveText("RU");
  await expect(app.getByRole("button", { name: "Minimize" })).toBeVisible();
  await expect(app.getByRole("button", { name: "Close" })).toBeVisible();
  expect(await app.evaluate(() => localStorage.getItem("halvex.app.lang"))).toBe("en");

  await openRoute(app, "/settings");
  await expect(app.getByRole("heading", { level: 1 })).toHaveText("Settings");
  await expect(app.getByText("Application language")).toBeVisible();

  await app.reload();
  await expect(nav).toContainText("Dashboard");
  await expect(app.getByRole("heading", { level: 1 })).toHaveText("Settings");

  // The Settings buttons switch back and store the choice the same way.
  await app.getByRole("button", { name: "Russian" }).click();
  await expect(app.getByRole("heading", { level: 1 })).toHaveText("Настройки");
  await expect(nav).toContainText("Обзор");
  expect(await app.evaluate(() => localStorage.getItem("halvex.app.lang"))).toBe("ru");
});

test("the theme persists across reloads", async ({ app }) => {
  const root = app.locator("html");
  await expect(root).not.toHaveClass(/\blight\b/);
  await openRoute(app, "/settings");
  await app.getByRole("button", { name: "Светлая" }).click();
  await expect(root).toHaveClass(/\blight\b/);
  expect(await app.evaluate(() => localStorage.getItem("theme-storage"))).toContain("light");

  await app.reload();
  await expect(root).toHaveClass(/\blight\b/);
  await app.getByRole("button", { name: "Тёмная" }).click();
  await expect(root).not.toHaveClass(/\blight\b/);
  await app.reload();
  await expect(root).not.toHaveClass(/\blight\b/);
});

test("the page policy blocks injected inline scripts and the token leaves the address", async ({ app }) => {
  await expect(app.getByRole("navigation")).toBeVisible();
  expect(app.url()).not.toContain("token=");
  const ran = await app.evaluate(async () => {
    (window as unknown as { __inline: boolean }).__inline = false;
    const s = document.createElement("script");
    s.textContent = "window.__inline = true";
    document.head.appendChild(s);
    await new Promise((r) => setTimeout(r, 100));
    return (window as unknown as { __inline: boolean }).__inline;
  });
  expect(ran).toBe(false);
});
