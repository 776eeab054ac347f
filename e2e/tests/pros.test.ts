// The Pro players page against the real back end; the website's pages come from the sim machine.
import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import type { Page } from "@playwright/test";
import { artifacts, BACKUP_NAME, expect, makeSteamFixture, openRoute, test as base } from "./harness";
import { seriousViolations, storeLook } from "./look";

const HOST = process.env.HALVEX_PRO_SETTINGS_HOST ?? "prosettings.net";
const page = (slug: string) => `https://${HOST}/players/${slug}/`;
// Ids of the built-in list, in its order; "fallen" has no page, so its fetch fails.
const IDS = [
  "zywoo", "apex", "ropz", "flamez", "mezii", "donk", "m0nesy", "niko", "s1mple", "b1t", "im", "aleksib", "jl",
  "w0nderful", "device", "broky", "karrigan", "frozen", "rain", "xantares", "torzsi", "kscerato", "fallen",
];
const FAILING = "fallen";

function playerHtml(name: string, fields: Record<string, string>) {
  const rows = Object.entries(fields)
    .map(([k, v]) => `<tr data-field="${k}"><th>${k}</th><td><span>${v}</span></td></tr>`)
    .join("\n");
  return `<html><head><title>${name} CS2 Settings</title><meta name="description" content="Example player page"></head>
<body><table>${rows}</table><p>Share code: CSGO-ABCDE-FGHJK-LMNOP-QRSTU-VWXYZ</p></body></html>`;
}

const ZYWOO = {
  team: "Team Example", dpi: "400", sensitivity: "2", zoom_sensitivity_ratio_mouse: "1", hz: "1000",
  cl_crosshairstyle: "Classic Static", cl_crosshairsize: "1.5", cl_crosshairgap: "0", cl_crosshairthickness: "1",
  cl_crosshairdot: "No", cl_crosshaircolor: "Cyan", cl_crosshairalpha: "255", cl_crosshairusealpha: "Yes",
  cl_crosshair_drawoutline: "No", resolution: "1280x960", aspect_ratio: "4:3", scaling_mode: "Stretched",
  global_shadow_quality: "High", model_texture_detail: "Low",
};
const DONK = {
  team: "Example Settings", dpi: "800", sensitivity: "1,25", zoom_sensitivity_ratio_mouse: "0.9", edpi: "1000",
  hud_scaling: "0.9", cl_hud_color: "White", cl_radar_rotate: "No", cl_crosshairstyle: "Classic Static",
  cl_crosshairsize: "3", resolution: "1920x1080", aspect_ratio: "16:9", max_fps: "500",
};

const test = base.extend({
  steam: async ({}, use) => {
    const f = makeSteamFixture();
    const machine = JSON.parse(readFileSync(f.machineFile, "utf8"));
    machine.http = Object.fromEntries(
      IDS.filter((id) => id !== FAILING).map((id) => [
        page(id),
        { status: 200, body: id === "zywoo" ? playerHtml("ZywOo", ZYWOO) : id === "donk" ? playerHtml("donk", DONK) : playerHtml(id, {}) },
      ]),
    );
    writeFileSync(f.machineFile, JSON.stringify(machine, null, 2));
    await use(f);
    rmSync(f.root, { recursive: true, force: true });
  },
});

const card = (p: Page, id: string) => p.locator(`[data-player="${id}"]`);

// 23 fetches one after another through the real server; the shared machine is slow.
test.describe.configure({ timeout: 240_000 });

async function refreshAll(app: Page) {
  // Each fetch is held back a little so that the running state can be seen.
  await app.route("**/ipc/fetch_prosettings_player", async (route) => {
    await new Promise((r) => setTimeout(r, 40));
    await route.continue();
  });
  await app.getByRole("button", { name: "Refresh all" }).click();
  await expect(app.getByRole("button", { name: "Refreshing..." })).toBeDisabled();
  await expect(app.getByText(/^Обновление: \S+/)).toBeVisible();
  await expect(app.getByText(/^\d+\/23 · ошибок [01]$/)).toBeVisible();
  await expect(app.getByText("Обновление завершено")).toBeVisible({ timeout: 120_000 });
  await expect(app.getByText("23/23 · ошибок 1")).toBeVisible();
  await expect(app.getByText("Обновлено игроков: 22. Ошибок: 1.")).toBeVisible();
  await app.unroute("**/ipc/fetch_prosettings_player");
}

test("refresh all shows progress and one error, merges the pages and keeps the cache over a reload", async ({ app }) => {
  await openRoute(app, "/pros");
  await expect(app.getByTestId("pros-subtitle")).toHaveText(`23 профессиональных конфигов · 0 обновлено с ${HOST}`);
  await expect(app.getByTestId("pros-count")).toHaveText("23 игроков");
  await refreshAll(app);

  await expect(app.getByTestId("pros-subtitle")).toHaveText(`23 профессиональных конфигов · 22 обновлено с ${HOST}`);
  const zywoo = card(app, "zywoo");
  await expect(zywoo).toContainText("400 DPI · sens 2 · eDPI 800");
  await expect(zywoo).toContainText("1280×960 · 4:3 · Stretched");
  await expect(zywoo).toContainText("1000Hz");
  await expect(zywoo).toContainText("Team Example");
  // A team text with "settings" in it keeps the built-in team.
  await expect(card(app, "donk")).toContainText("Spirit");
  await expect(card(app, FAILING)).not.toContainText("ProSettings");

  const cache = JSON.parse((await app.evaluate(() => localStorage.getItem("tessory.prosettings.players.v1")))!);
  expect(Object.keys(cache.players)).toHaveLength(22);
  expect(cache.players.zywoo.sourceUrl).toBe(page("zywoo"));

  await app.reload();
  await openRoute(app, "/pros");
  await expect(app.getByTestId("pros-subtitle")).toHaveText(`23 профессиональных конфигов · 22 обновлено с ${HOST}`);
  await expect(card(app, "zywoo")).toContainText("400 DPI · sens 2 · eDPI 800");

  // Search, role filter and sorts.
  await app.getByPlaceholder("Поиск по имени, нику, команде...").fill("team example");
  await expect(app.getByTestId("pros-count")).toHaveText("1 игроков");
  await app.getByPlaceholder("Поиск по имени, нику, команде...").fill("zzz");
  await expect(app.getByText("Ничего не найдено")).toBeVisible();
  await app.getByPlaceholder("Поиск по имени, нику, команде...").fill("");
  await app.getByRole("radio", { name: "IGL" }).click();
  await expect(app.getByTestId("pros-count")).toHaveText("3 игроков");
  await app.getByRole("radio", { name: "Все" }).click();
  await app.getByRole("button", { name: "eDPI", exact: true }).click();
  await expect(app.getByTestId("pro-cards").locator("li").first()).toContainText("donk");
  await app.getByRole("button", { name: "eDPI", exact: true }).click();
  await expect(app.getByTestId("pro-cards").locator("li").last()).toContainText("donk");
});

test("the detail converts the pro's eDPI and writes the pro's config through the preview", async ({ app, steam }) => {
  await openRoute(app, "/pros");
  await refreshAll(app);
  await card(app, "zywoo").click();
  const dialog = app.getByRole("dialog");
  await expect(dialog.getByText("Сравнение: вы vs ZywOo")).toBeVisible();
  await dialog.getByRole("radio", { name: "800" }).click();
  await expect(dialog.getByTestId("dpi-conversion")).toContainText("400 DPI x 2 sens");
  await expect(dialog.getByTestId("dpi-conversion")).toContainText("800 DPI x 1 = 800 eDPI");
  await dialog.getByRole("button", { name: "Применить мышь в конструктор" }).press("Enter");
  await expect(app.getByText("Настройки мыши ZywOo применены (sens 1 @ 800 DPI)")).toBeVisible();
  await dialog.getByRole("button", { name: "В конструктор", exact: true }).press("Enter");
  await expect(app.getByText("Прицел ZywOo загружен в конструктор!")).toBeVisible();
  const crosshair = JSON.parse((await app.evaluate(() => localStorage.getItem("crosshair-storage")))!).state.params;
  expect(crosshair).toMatchObject({ style: 4, size: 1.5, gap: 0, color: 4, alpha: 255, fixedCrosshairGap: 3 });
  await app.screenshot({ path: path.join(artifacts, "pros-detail-ru-dark.png") });

  await dialog.getByRole("button", { name: "Применить конфиг ZywOo в CS2" }).press("Enter");
  const preview = app.getByRole("dialog", { name: "Предпросмотр autoexec.cfg" });
  await expect(preview).toBeVisible();
  const lines = await preview.getByTestId("preview-lines").locator("li").evaluateAll((els) => els.map((e) => e.getAttribute("data-line")!));
  await preview.getByRole("button", { name: "Записать в CS2" }).press("Enter");
  await expect(app.getByText(/^Конфиг ZywOo записан → /)).toBeVisible();
  const written = readFileSync(path.join(steam.cfg, "autoexec.cfg"), "utf8");
  expect(written).toBe(lines.join("\n"));
  expect(written).toContain('cl_crosshaircolor "4"');
  expect(written).toContain('// skipped workshop_unsafe: sensitivity "2"');
  expect(readdirSync(steam.backups).filter((f) => f !== BACKUP_NAME)).toHaveLength(1);
});

test("import by address applies only the ticked sections", async ({ app }) => {
  await openRoute(app, "/pros");
  const before = await app.evaluate(() => ({
    crosshair: localStorage.getItem("crosshair-storage"),
    settings: JSON.parse(localStorage.getItem("game-settings-storage-v3") ?? "null"),
  }));
  await app.getByRole("button", { name: "Import by URL" }).click();
  const dialog = app.getByRole("dialog");
  await dialog.getByRole("button", { name: "donk", exact: true }).click();
  await expect(dialog.getByLabel("Адрес профиля")).toHaveValue(page("donk"));
  await dialog.getByRole("button", { name: "Загрузить" }).click();
  await expect(dialog.getByTestId("import-result")).toContainText("800 DPI");
  await expect(dialog.getByTestId("import-result")).toContainText("eDPI 1000");
  await expect(dialog.getByText("13 полей")).toBeVisible();

  await dialog.getByRole("button", { name: "Снять все" }).click();
  await expect(dialog.getByText("Нет данных для выбранных секций")).toBeVisible();
  await expect(dialog.getByRole("button", { name: "Применить выбранные секции — donk" })).toBeDisabled();
  await dialog.getByRole("checkbox", { name: /Мышь/ }).click();
  await dialog.getByRole("checkbox", { name: /HUD/ }).click();
  await expect(dialog.getByTestId("import-values")).toContainText("sensitivity1,25");
  await app.screenshot({ path: path.join(artifacts, "pros-import-ru-dark.png") });
  await dialog.getByRole("button", { name: "Применить выбранные секции — donk" }).press("Enter");
  await expect(app.getByText("Применено: мышь, HUD/радар — donk")).toBeVisible();

  const after = await app.evaluate(() => ({
    crosshair: localStorage.getItem("crosshair-storage"),
    settings: JSON.parse(localStorage.getItem("game-settings-storage-v3")!),
  }));
  expect(after.settings.state.mouse).toMatchObject({ sensitivity: 1.25, zoomSensitivity: 0.9 });
  expect(after.settings.state.hud).toMatchObject({ scale: 0.9, color: 1, radarRotate: false });
  // Crosshair, video and game sections were not ticked.
  expect(after.crosshair).toBe(before.crosshair);
  expect(after.settings.state.video).toEqual(before.settings.state.video);
  expect(after.settings.state.game).toEqual(before.settings.state.game);

  // A wrong address shows the back end's error.
  await dialog.getByLabel("Адрес профиля").fill("https://example.org/players/x/");
  await dialog.getByRole("button", { name: "Загрузить" }).click();
  await expect(dialog.getByRole("alert")).toHaveText(`URL must be from ${HOST}/players/`);
});

test("English texts, accessibility in both themes, screenshots", async ({ app }) => {
  await openRoute(app, "/pros");
  await refreshAll(app);
  for (const lang of ["ru", "en"] as const) {
    for (const theme of ["dark", "light"] as const) {
      await storeLook(app, { theme, lang });
      await app.reload();
      await openRoute(app, "/pros");
      await expect(card(app, "zywoo")).toContainText("400 DPI");
      expect(await seriousViolations(app)).toEqual([]);
      await app.screenshot({ path: path.join(artifacts, `pros-${lang}-${theme}.png`), fullPage: true });
      if (lang === "en") {
        expect((await app.locator("main").innerText()).match(/[А-Яа-яЁё]+/g) ?? []).toEqual([]);
      }
      await card(app, "zywoo").click();
      await expect(app.getByRole("dialog")).toBeVisible();
      expect(await seriousViolations(app)).toEqual([]);
      await app.screenshot({ path: path.join(artifacts, `pros-detail-${lang}-${theme}.png`) });
      if (lang === "en") {
        expect((await app.getByRole("dialog").innerText()).match(/[А-Яа-яЁё]+/g) ?? []).toEqual([]);
      }
      await app.keyboard.press("Escape");
      await app.getByRole("button", { name: "Import by URL" }).click();
      await app.getByRole("dialog").getByRole("button", { name: "ZywOo" }).click();
      await app.getByRole("dialog").getByRole("button", { name: lang === "ru" ? "Загрузить" : "Load" }).click();
      await expect(app.getByTestId("import-result")).toBeVisible();
      expect(await seriousViolations(app)).toEqual([]);
      await app.screenshot({ path: path.join(artifacts, `pros-import-${lang}-${theme}.png`) });
      if (lang === "en") {
        expect((await app.getByRole("dialog").innerText()).match(/[А-Яа-яЁё]+/g) ?? []).toEqual([]);
      }
      await app.keyboard.press("Escape");
    }
  }
});
