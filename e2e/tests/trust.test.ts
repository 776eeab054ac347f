// What the page promises must be what happened on disk: no sample data outside development, no
// flag or file lost by a save or a restore, and readable text in the light theme.
import AxeBuilder from "@axe-core/playwright";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { artifacts, BACKUP_NAME, BACKUP_TEXT, expect, NAV, openRoute, startServe, test, watchCommands } from "./harness";
import { storeLook } from "./look";

test("a served page without its token shows the reopen screen and sends no command", async ({ page, serving }) => {
  const log = watchCommands(page);
  const origin = new URL(serving.url).origin;
  for (const lang of ["ru", "en"] as const) {
    await page.goto(`${origin}/#/settings`);
    await storeLook(page, { lang });
    await page.reload();
    const screen = page.getByTestId("reopen-screen");
    await expect(screen).toContainText(lang === "ru" ? "Откройте Halvex по его ссылке" : "Open Halvex from its link");
    await expect(screen).toContainText("halvex serve");
    await expect(page.getByRole("navigation")).toHaveCount(0);
    await expect(page.getByText("CS2 найден")).toHaveCount(0);
    await page.screenshot({ path: path.join(artifacts, `trust-reopen-${lang}.png`) });
  }
  expect(log.names()).toEqual([]);
});

test("after a server restart the open tab shows the reopen screen", async ({ page, steam, serving }) => {
  await page.goto(serving.url);
  await openRoute(page, "/settings");
  await expect(page.getByText("CS2 найден")).toBeVisible();
  const port = serving.port;
  await serving.stop();
  const again = await startServe(steam.machineFile, port);
  try {
    // The event stream reconnects, is refused with the old token, and the page says so.
    await expect(page.getByTestId("reopen-screen")).toBeVisible({ timeout: 20_000 });
    await expect(page.getByText("HTTP 401")).toHaveCount(0);
  } finally {
    await again.stop();
  }
});

test("saving launch options keeps the flags the editor does not know (on disk)", async ({ app, steam }) => {
  writeFileSync(
    steam.localconfig,
    readFileSync(steam.localconfig, "utf8").replace('"-novid -high"', '"-freq 240 -novid +exec \\"my cfg.cfg\\" -high"'),
  );
  await openRoute(app, "/settings");
  const section = app.locator("section", { hasText: "Launch Options" });
  await expect(section.getByLabel("Другие опции")).toHaveValue('-freq 240 +exec "my cfg.cfg"');
  await section.locator("label", { hasText: "-nojoy" }).getByRole("checkbox").check();
  await section.getByRole("button", { name: "Сохранить в Steam" }).click();
  await expect(app.getByText("Launch options сохранены в Steam!")).toBeVisible();
  expect(readFileSync(steam.localconfig, "utf8")).toContain(
    '"LaunchOptions"\t\t"-novid -high -nojoy -freq 240 +exec \\"my cfg.cfg\\""',
  );
});

test("restore asks first, shows the backup's start, and keeps a copy of the replaced file", async ({ app, steam }) => {
  const current = readFileSync(path.join(steam.cfg, "autoexec.cfg"), "utf8");
  await openRoute(app, "/settings");
  const row = app.locator("section", { hasText: "Резервные копии" }).locator("li", { hasText: BACKUP_NAME });
  await row.getByRole("button", { name: "Восстановить" }).click();
  const dialog = app.getByRole("alertdialog");
  await expect(dialog.getByTestId("backup-preview")).toHaveText(BACKUP_TEXT.trimEnd());
  await app.screenshot({ path: path.join(artifacts, "trust-restore-confirm.png") });
  await dialog.getByRole("button", { name: "Отмена" }).click();
  expect(readFileSync(path.join(steam.cfg, "autoexec.cfg"), "utf8")).toBe(current);

  await row.getByRole("button", { name: "Восстановить" }).click();
  await app.getByRole("alertdialog").getByRole("button", { name: "Восстановить" }).click();
  await expect(app.getByText(`Восстановлено из ${BACKUP_NAME}`)).toBeVisible();
  expect(readFileSync(path.join(steam.cfg, "autoexec.cfg"), "utf8")).toBe(BACKUP_TEXT);
  const copies = readdirSync(steam.backups).filter((n) => n !== BACKUP_NAME);
  expect(copies).toHaveLength(1);
  expect(readFileSync(path.join(steam.backups, copies[0]), "utf8")).toBe(current);
});

test("the light theme has no serious contrast violation on any route, and no policy violation", async ({ app }) => {
  // Every route in two languages, each checked by axe: longer than one page's test.
  test.setTimeout(480_000);
  const violations: string[] = [];
  app.on("console", (m) => {
    if (/Content Security Policy|Refused to/.test(m.text())) violations.push(m.text());
  });
  await openRoute(app, "/settings");
  await app.getByRole("button", { name: "Светлая" }).click();
  for (const lang of ["ru", "en"] as const) {
    await storeLook(app, { lang });
    await app.reload();
    for (const item of NAV) {
      await openRoute(app, item.path);
      await app.waitForTimeout(400);
      const result = await new AxeBuilder({ page: app }).withRules(["color-contrast"]).analyze();
      const serious = result.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
      expect(
        serious.flatMap((v) => v.nodes.map((n) => `${item.path}: ${n.target.join(" ")} ${n.failureSummary}`)),
      ).toEqual([]);
    }
    await openRoute(app, "/settings");
    await app.screenshot({ path: path.join(artifacts, `trust-light-settings-${lang}.png`), fullPage: true });
  }
  expect(violations).toEqual([]);
});

test("a stored light theme is applied before the bundle runs (no dark flash)", async ({ app }) => {
  await storeLook(app, { theme: "light" });
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await app.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
    await held;
    await route.continue();
  });
  await app.reload({ waitUntil: "commit" });
  // The body exists once the blocking theme script in the head has run.
  await expect
    .poll(() => app.evaluate(() => (document.body ? getComputedStyle(document.body).backgroundColor : null)))
    .toBe("rgb(255, 255, 255)");
  expect(await app.evaluate(() => document.documentElement.classList.contains("light"))).toBe(true);
  // The interface has not started yet: what shows is the theme's own background.
  expect(await app.evaluate(() => document.getElementById("root")?.childElementCount ?? -1)).toBe(0);
  release();
  await expect(app.getByRole("navigation")).toBeVisible();
});
