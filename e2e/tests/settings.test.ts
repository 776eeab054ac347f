// The Settings page against the real back end and the fixture's files on disk.
import type { Page } from "@playwright/test";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { BACKUP_NAME, BACKUP_TEXT, STEAM_ID, artifacts, expect, openRoute, startServe, test } from "./harness";
import { lookOnEveryLoad, seriousViolations, storeLook, type Lang, type Theme } from "./look";

test("shows the detected game", async ({ app, steam }) => {
  await openRoute(app, "/settings");
  const section = app.locator("section", { hasText: "Обнаружение CS2" });
  await expect(section.getByText("CS2 найден")).toBeVisible();
  await expect(section.getByText("Папка конфигов")).toBeVisible();
  await expect(section.getByText(steam.cfg, { exact: true })).toBeVisible();
  await expect(section.getByText("Userdata конфиги")).toBeVisible();
  await expect(section.getByText(steam.userdataCfg, { exact: true })).toBeVisible();
  await expect(section.getByText("Steam ID:")).toBeVisible();
  await expect(section.getByText(STEAM_ID, { exact: true })).toBeVisible();
});

test("reads and saves the launch options in Steam's localconfig.vdf", async ({ app, steam }) => {
  await openRoute(app, "/settings");
  const section = app.locator("section", { hasText: "Launch Options" });
  const box = (text: string) => section.locator("label", { hasText: text }).getByRole("checkbox");

  // Steam's current value ticks exactly its options.
  await expect(section.getByText("Текущие в Steam:")).toContainText("-novid -high");
  await expect(box("-novid")).toBeChecked();
  await expect(box("-high")).toBeChecked();
  for (const other of ["-nojoy", "+exec autoexec", "+fps_max 0", "-windowed"]) await expect(box(other)).not.toBeChecked();

  await box("+exec autoexec").check();
  const result = section.getByTestId("launch-result");
  await expect(result).toHaveText("-novid -high +exec autoexec");

  await section.getByRole("button", { name: "Сохранить в Steam" }).click();
  await expect(app.getByText("Launch options сохранены в Steam!")).toBeVisible();
  await expect(section.getByText("Текущие в Steam:")).toContainText("-novid -high +exec autoexec");

  const vdf = readFileSync(steam.localconfig, "utf8");
  expect(vdf).toMatch(/"LaunchOptions"\s+"-novid -high \+exec autoexec"/);
  expect(vdf).not.toContain('"-novid -high"\n');
  // The previous file is kept beside it.
  expect(readFileSync(`${steam.localconfig}.bak`, "utf8")).toMatch(/"LaunchOptions"\s+"-novid -high"/);

  // The saved value is what a fresh page reads back.
  await app.reload();
  await expect(app.locator("section", { hasText: "Launch Options" }).getByText("Текущие в Steam:")).toContainText(
    "-novid -high +exec autoexec",
  );
});

test("lists the backups and restores one into the game's folder", async ({ app, steam }) => {
  await openRoute(app, "/settings");
  const section = app.locator("section", { hasText: "Резервные копии" });
  const row = section.locator("li", { hasText: BACKUP_NAME });
  await expect(row).toBeVisible();
  await expect(row).toContainText(`${Buffer.byteLength(BACKUP_TEXT)} B`);

  await row.getByRole("button", { name: "Восстановить" }).click();
  await app.getByRole("alertdialog").getByRole("button", { name: "Восстановить" }).click();
  await expect(app.getByText(`Восстановлено из ${BACKUP_NAME}`)).toBeVisible();
  expect(readFileSync(path.join(steam.cfg, "autoexec.cfg"), "utf8")).toBe(BACKUP_TEXT);
});

// The warning and its question; the rest of the page has its own checks.
test("while Steam runs, warns and writes localconfig.vdf only when told to anyway", async ({ page, steam }) => {
  // Its own server and two axe runs: slow on the shared machine.
  test.setTimeout(180_000);
  // The same machine with Steam's own process among the running ones.
  const machine = JSON.parse(readFileSync(steam.machineFile, "utf8"));
  machine.system = {
    cpus: [{ brand: "CPU", mhz: 3000 }],
    physical_cores: 1,
    memory: { total_bytes: 17179869184, available_bytes: 8589934592 },
    processes: [{ pid: 4100, name: "steam.exe", cpu_percent: 0.5, rss_bytes: 104857600 }],
  };
  writeFileSync(steam.machineFile, JSON.stringify(machine, null, 2));
  const serving = await startServe(steam.machineFile);
  mkdirSync(artifacts, { recursive: true });
  try {
    await page.goto(serving.url);
    await openRoute(page, "/settings");
    const section = page.locator("section", { hasText: "Launch Options" });
    await expect(section.getByTestId("steam-running")).toContainText("При выходе Steam перезаписывает localconfig.vdf");
    await section.getByRole("button", { name: "Сохранить в Steam" }).click();
    const dialog = page.getByRole("alertdialog");
    await expect(dialog).toContainText("Steam запущен");
    expect(await seriousViolations(page, { include: ['[role="alertdialog"]', '[data-testid="steam-running"]'] })).toEqual([]);
    await page.screenshot({ path: path.join(artifacts, "settings-steam-running-dark-ru.png") });
    await dialog.getByRole("button", { name: "Отмена" }).click();
    await expect(dialog).toBeHidden();
    expect(readFileSync(steam.localconfig, "utf8")).toMatch(/"LaunchOptions"\s+"-novid -high"/);

    await section.getByRole("button", { name: "Сохранить в Steam" }).click();
    await dialog.getByRole("button", { name: "Всё равно сохранить" }).click();
    await expect(page.getByText("Launch options сохранены в Steam!")).toBeVisible();
    expect(readFileSync(`${steam.localconfig}.bak`, "utf8")).toMatch(/"LaunchOptions"\s+"-novid -high"/);

    await storeLook(page, { theme: "light", lang: "en" });
    await page.reload();
    const banner = page.getByTestId("steam-running");
    await expect(banner).toContainText("Steam rewrites localconfig.vdf when it exits");
    await banner.scrollIntoViewIfNeeded();
    await page.locator("section", { hasText: "Launch Options" }).getByRole("button", { name: /Сохранить в Steam|Save/ }).click();
    await expect(page.getByRole("alertdialog")).toContainText("Steam is running");
    expect(await seriousViolations(page, { include: ['[role="alertdialog"]', '[data-testid="steam-running"]'] })).toEqual([]);
    await page.screenshot({ path: path.join(artifacts, "settings-steam-running-light-en.png") });
  } finally {
    await serving.stop();
  }
});

// Cyrillic in the page's text or in a label or title; the English page must have none. The
// fixture's own data (paths, file names, Steam's value) is ASCII, so nothing needs leaving out.
async function russianIn(page: Page): Promise<string[]> {
  return page.locator("body").evaluate((body) => {
    const found: string[] = [...(body.innerText.match(/[А-Яа-яЁё]+/g) ?? [])];
    for (const el of body.querySelectorAll("[aria-label], [title], [placeholder]"))
      for (const attr of ["aria-label", "title", "placeholder"]) {
        const v = el.getAttribute(attr);
        if (v && /[А-Яа-яЁё]/.test(v)) found.push(`${attr}=${v}`);
      }
    return found;
  });
}

async function openSettings(page: Page, url: string, lang: Lang, theme: Theme) {
  await lookOnEveryLoad(page, { lang, theme });
  await page.goto(url);
  await openRoute(page, "/settings");
  // Everything the page fetches has arrived: the game, Steam's value and the backups.
  await expect(page.getByTestId("launch-result")).toHaveText("-novid -high");
  await expect(page.locator("li", { hasText: BACKUP_NAME })).toBeVisible();
  await expect(page.getByTestId("about-platform")).not.toHaveText("—");
}

test("English: the page, its dialogs and its toasts carry no Russian", async ({ page, serving }) => {
  await openSettings(page, serving.url, "en", "dark");
  await expect(page.getByText("CS2 found")).toBeVisible();
  expect(await russianIn(page)).toEqual([]);

  const launch = page.locator("section", { hasText: "Launch Options" });
  await launch.getByRole("button", { name: "Save to Steam" }).click();
  await expect(page.getByText("Launch options saved to Steam!")).toBeVisible();
  await expect(launch.getByText("Currently in Steam:")).toContainText("-novid -high");

  const row = page.locator("section", { hasText: "Backups" }).locator("li", { hasText: BACKUP_NAME });
  await row.getByRole("button", { name: "Restore" }).click();
  await expect(page.getByRole("alertdialog")).toContainText(`Restore ${BACKUP_NAME}?`);
  expect(await russianIn(page)).toEqual([]);
  await page.getByRole("alertdialog").getByRole("button", { name: "Restore" }).click();
  await expect(page.getByText(`Restored from ${BACKUP_NAME}`)).toBeVisible();
  expect(await russianIn(page)).toEqual([]);
});

for (const theme of ["dark", "light"] as const) {
  for (const lang of ["ru", "en"] as const) {
    test(`${lang} ${theme}: no serious accessibility violations${lang === "en" ? ", no Russian left" : ""}`, async ({ page, serving }) => {
      test.setTimeout(120_000); // a whole-page axe scan is slow on the shared machine
      await openSettings(page, serving.url, lang, theme);
      expect(await seriousViolations(page)).toEqual([]);
      if (lang === "en") expect(await russianIn(page)).toEqual([]);
      mkdirSync(artifacts, { recursive: true });
      await page.screenshot({ path: path.join(artifacts, `settings-${lang}-${theme}.png`), fullPage: true });
      // The page scrolls inside its own column: the lower parts get their own pictures.
      await page.getByTestId("launch-result").scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(artifacts, `settings-${lang}-${theme}-launch.png`) });
      await page.getByTestId("about-platform").scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(artifacts, `settings-${lang}-${theme}-bottom.png`) });
    });
  }
}
