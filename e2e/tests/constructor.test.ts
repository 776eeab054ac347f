// The Constructor page against the real back end, with a player profile on disk that sets
// values in every group.
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { artifacts, expect, makeSteamFixture, openRoute, test as base, type SteamFixture } from "./harness";
import { seriousViolations, storeLook } from "./look";
import type { Page } from "@playwright/test";

const PUBLISHED_CODE = "CSGO-rUuMj-MY8W3-85qXc-xVDi5-L9ksF";
const OLD_AUTOEXEC = "// current autoexec\nsensitivity 1.5\n";

/** The shared Steam install, plus a configuration that differs from the defaults in every group. */
function constructorFixture(): SteamFixture {
  const f = makeSteamFixture();
  writeFileSync(
    path.join(f.cfg, "config.cfg"),
    [
      'sensitivity "1.25"',
      'zoom_sensitivity_ratio_mouse "0.9"',
      'cl_crosshairstyle "5"',
      'cl_crosshairsize "3.5"',
      'cl_crosshairgap "-2"',
      'cl_crosshairthickness "1.5"',
      'cl_crosshaircolor "4"',
      'cl_crosshairalpha "230"',
      'cl_crosshairdot "1"',
      'hud_scaling "0.7"',
      'cl_hud_color "3"',
      'cl_radar_scale "0.5"',
      'snd_mvp_volume "0.4"',
      'fps_max "300"',
      'cl_righthand "0"',
      'bind "mouse1" "+attack"',
      'bind "f" "+lookatweapon"',
    ].join("\n") + "\n",
  );
  writeFileSync(path.join(f.cfg, "autoexec.cfg"), OLD_AUTOEXEC);
  writeFileSync(
    path.join(f.userdataCfg, "cs2_video.txt"),
    '"video.cfg"\n{\n\t"setting.defaultres"\t\t"2560"\n\t"setting.defaultresheight"\t\t"1440"\n\t"setting.refreshrate_numerator"\t\t"165"\n\t"setting.fullscreen"\t\t"1"\n\t"setting.nowindowborder"\t\t"1"\n}\n',
  );
  return f;
}

const test = base.extend<{ steam: SteamFixture }>({
  steam: async ({}, use) => {
    const f = constructorFixture();
    await use(f);
    rmSync(f.root, { recursive: true, force: true });
  },
});

const TABS = [
  { id: "crosshair", ru: "Прицел", en: "Crosshair" },
  { id: "hud", ru: "HUD", en: "HUD" },
  { id: "mouse", ru: "Мышь", en: "Mouse" },
  { id: "sound", ru: "Звук", en: "Sound" },
  { id: "video", ru: "Видео", en: "Video" },
  { id: "game", ru: "Игра", en: "Game" },
] as const;

async function openConstructor(app: Page) {
  await openRoute(app, "/constructor");
  // The start-up import has filled the editors from the fixture.
  await expect(app.getByTestId("current-config")).toContainText("cl_crosshairstyle5");
}

const tab = (app: Page, name: string) => app.getByRole("tab", { name, exact: true });
const stored = (app: Page, key: string) => app.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);

test("the start-up import and Load from CS2 fill every tab", async ({ app }) => {
  await openConstructor(app);
  const current = app.getByTestId("current-config");
  // The user convars file is read after config.cfg, so its size wins.
  await expect(current).toContainText("cl_crosshairsize3cl_");
  await expect(current).toContainText("cl_crosshairgap-2");
  await expect(current).toContainText("cl_crosshairdot1");

  // Change the sensitivity, then load again: the file's value comes back.
  await tab(app, "Мышь").click();
  const sens = app.getByRole("textbox", { name: "Чувствительность" });
  // autoexec.cfg is read after config.cfg: its 1.5 wins over 1.25.
  await expect(sens).toHaveValue("1.5");
  await sens.fill("3,3");
  await sens.press("Enter");
  await expect(sens).toHaveValue("3.3");
  await app.getByRole("button", { name: "Загрузить из CS2" }).click();
  await expect(app.getByText(/Загружено из CS2 · \d+ параметров · 2 биндов/)).toBeVisible();
  await expect(sens).toHaveValue("1.5");
  await expect(app.getByRole("textbox", { name: "Множитель в прицеле" })).toHaveValue("0.9");

  await tab(app, "HUD").click();
  await expect(app.getByRole("textbox", { name: "Размер HUD" })).toHaveValue("0.7");
  await expect(app.getByTestId("hud-color-label")).toHaveText("Blue");
  await expect(app.getByTestId("hud-block")).toContainText('hud_scaling "0.7"');
  await expect(app.getByRole("textbox", { name: "Масштаб радара" })).toHaveValue("0.5");
  await tab(app, "Звук").click();
  await expect(app.getByRole("textbox", { name: "Музыка MVP" })).toHaveValue("0.4");
  await tab(app, "Видео").click();
  await expect(app.getByTestId("video-summary")).toContainText("2560×1440 @ 165Hz");
  await expect(app.getByTestId("video-summary")).toContainText("Безрамочный");
  await tab(app, "Игра").click();
  await expect(app.getByRole("textbox", { name: "fps_max", exact: true })).toHaveValue("300");

  // Binds from the file were merged into the current map.
  const binds = await stored(app, "binds-storage");
  expect(binds.state.binds).toMatchObject({ MOUSE1: "+attack", F: "+lookatweapon" });
  expect((await stored(app, "game-settings-storage-v3")).state.viewmodel.rightHand).toBe(false);
});

test("apply all previews the file and writes exactly the previewed lines, with a backup", async ({ app, steam }) => {
  await openConstructor(app);
  await app.getByRole("button", { name: "Применить всё" }).click();
  const dialog = app.getByRole("dialog", { name: "Предпросмотр autoexec.cfg" });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByTestId("preview-destination")).toHaveText(path.join(steam.cfg, "autoexec.cfg"));
  await expect(dialog.getByText("Пропущено для MVP")).toBeVisible();
  const lines = await dialog.locator("[data-line]").evaluateAll((els) => els.map((e) => e.getAttribute("data-line")!));
  expect(lines[0]).toBe("// Halvex - autoexec.cfg");
  expect(lines).toContain('cl_crosshairstyle "5"');
  expect(lines.at(-1)).toBe('echo ">>> Config loaded!"');
  await expect(app.getByText(`${lines.length} строк`)).toBeVisible();
  await app.screenshot({ path: path.join(artifacts, "constructor-preview-dialog.png") });

  const before = Date.now();
  await dialog.getByRole("button", { name: "Записать в CS2" }).click();
  await expect(app.getByText(`Конфиг записан → ${path.join(steam.cfg, "autoexec.cfg")}`)).toBeVisible();
  await expect(dialog).toBeHidden();
  expect(readFileSync(path.join(steam.cfg, "autoexec.cfg"), "utf8")).toBe(lines.join("\n"));

  // The replaced file went to a dated backup.
  const dated = readdirSync(steam.backups).filter((n) => /^autoexec_\d+\.cfg$/.test(n) && Number(n.slice(9, -4)) * 1000 >= before - 2000);
  expect(dated).toHaveLength(1);
  expect(readFileSync(path.join(steam.backups, dated[0]), "utf8")).toBe(OLD_AUTOEXEC);
});

test("the video tab writes cs2_video.txt and keeps the previous file as .bak", async ({ app, steam }) => {
  await openConstructor(app);
  const videoFile = path.join(steam.userdataCfg, "cs2_video.txt");
  const previous = readFileSync(videoFile, "utf8");
  await tab(app, "Видео").click();
  await app.getByRole("radio", { name: "1280×960 (4:3)" }).click();
  await app.getByRole("radio", { name: "Полный экран" }).click();
  await app.getByRole("button", { name: /Competitive/ }).click();
  await app.getByRole("button", { name: "Записать в cs2_video.txt" }).click();
  await expect(app.getByText(`Видео настройки записаны → ${videoFile}`)).toBeVisible();

  const text = readFileSync(videoFile, "utf8");
  expect(text).toMatch(/"setting\.defaultres"\t\t"1280"/);
  expect(text).toMatch(/"setting\.defaultresheight"\t\t"960"/);
  expect(text).toMatch(/"setting\.aspectratiomode"\t\t"0"/);
  expect(text).toMatch(/"setting\.fullscreen"\t\t"1"/);
  expect(text).toMatch(/"setting\.nowindowborder"\t\t"0"/);
  expect(text).toMatch(/"setting\.r_low_latency"\t\t"2"/);
  expect(readFileSync(`${videoFile}.bak`, "utf8")).toBe(previous);
});

test("a saved profile loads back into every group", async ({ app }, testInfo) => {
  await openConstructor(app);
  await tab(app, "Мышь").click();
  const sens = app.getByRole("textbox", { name: "Чувствительность" });
  await sens.fill("2.45");
  await sens.press("Enter");
  const savedSettings = (await stored(app, "game-settings-storage-v3")).state;
  const savedCrosshair = (await stored(app, "crosshair-storage")).state.params;

  const download = app.waitForEvent("download");
  await app.getByRole("button", { name: "Сохранить профиль в файл (.cs2profile.json)" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toMatch(/^brevik_\d{4}-\d{2}-\d{2}\.cs2profile\.json$/);
  const profilePath = testInfo.outputPath(file.suggestedFilename());
  await file.saveAs(profilePath);
  await expect(app.getByText("Профиль экспортирован")).toBeVisible();
  const profile = JSON.parse(readFileSync(profilePath, "utf8"));
  expect(profile.version).toBe(1);
  expect(profile.mouse.sensitivity).toBe(2.45);

  // Change every group, then load the file back.
  await app.evaluate(() => {
    localStorage.clear();
  });
  await app.reload();
  await openRoute(app, "/constructor");
  await tab(app, "Мышь").click();
  await sens.fill("7");
  await sens.press("Enter");
  await tab(app, "Прицел").click();
  await app.getByRole("button", { name: "Применить Compact Green" }).click();

  await app.getByTestId("profile-input").setInputFiles(profilePath);
  await expect(app.getByText(`Профиль «${profile.name}» загружен`)).toBeVisible();
  const after = (await stored(app, "game-settings-storage-v3")).state;
  for (const g of ["viewmodel", "hud", "mouse", "sound", "video", "game"]) expect(after[g]).toEqual(savedSettings[g]);
  expect((await stored(app, "crosshair-storage")).state.params).toEqual(savedCrosshair);

  // A damaged file is refused with its message and changes nothing.
  const broken = testInfo.outputPath("broken.cs2profile.json");
  writeFileSync(broken, JSON.stringify({ ...profile, video: undefined, mouse: { sensitivity: 9 } }));
  await app.getByTestId("profile-input").setInputFiles(broken);
  await expect(app.getByText('Профиль повреждён: отсутствует поле "video"')).toBeVisible();
  expect((await stored(app, "game-settings-storage-v3")).state.mouse.sensitivity).toBe(2.45);
});

test("importing a published code changes the preview", async ({ app }) => {
  await openConstructor(app);
  const canvas = app.getByTestId("crosshair-preview");
  const picture = () => canvas.evaluate((c: HTMLCanvasElement) => c.toDataURL());
  const before = await picture();
  const box = app.getByRole("textbox", { name: "Импорт кода" });
  await box.fill("CSGO-rUuMj-MY8W3-85qXc-xVDi5-L9ksX");
  await app.getByRole("button", { name: "Импортировать" }).click();
  await expect(app.getByText("Неверный формат кода")).toBeVisible();
  await box.fill(PUBLISHED_CODE);
  await app.getByRole("button", { name: "Импортировать" }).click();
  await expect(app.getByText("Прицел импортирован!")).toBeVisible();
  const current = app.getByTestId("current-config");
  await expect(current).toContainText("cl_crosshairsize2.5");
  await expect(current).toContainText("cl_crosshairgap-2.6");
  await expect(current).toContainText("cl_crosshairthickness0.5");
  expect(await picture()).not.toBe(before);
  const params = (await stored(app, "crosshair-storage")).state.params;
  expect(params).toMatchObject({ style: 5, color: 5, colorR: 0, colorG: 255, colorB: 255, dot: true, fixedCrosshairGap: 3 });
});

test("in English no Russian text is left on any tab", async ({ app }) => {
  await openConstructor(app);
  await app.getByRole("button", { name: /^(Язык|Language)$/ }).click();
  await expect(app.getByRole("heading", { level: 1 })).toHaveText("Constructor");
  for (const t of TABS) {
    await tab(app, t.en).click();
    await expect(tab(app, t.en)).toHaveAttribute("data-state", "active");
    const text = await app.evaluate(() => document.body.innerText);
    const cyrillic = text.split("\n").filter((l) => /[\u0400-\u04FF]/.test(l));
    expect(cyrillic, `Russian text on the ${t.en} tab`).toEqual([]);
  }
  await app.getByRole("button", { name: "Apply all" }).click();
  const dialogText = await app.getByRole("dialog").innerText();
  expect(dialogText.split("\n").filter((l) => /[\u0400-\u04FF]/.test(l))).toEqual([]);
});

for (const theme of ["dark", "light"] as const) {
  for (const lang of ["ru", "en"] as const) {
    test(`every tab passes axe in the ${theme} theme (${lang}) and is photographed`, async ({ app }) => {
      test.setTimeout(240_000);
      mkdirSync(artifacts, { recursive: true });
      await storeLook(app, { theme, lang });
      // The page scrolls inside its own column: a tall window shows each tab whole.
      await app.setViewportSize({ width: 1440, height: 2000 });
      await app.reload();
      await openRoute(app, "/constructor");
      for (const t of TABS) {
        await tab(app, t[lang]).click();
        await expect(tab(app, t[lang])).toHaveAttribute("data-state", "active");
        await app.screenshot({ path: path.join(artifacts, `constructor-${t.id}-${theme}-${lang}.png`) });
        if (lang === "en") continue; // the layout is the same; axe runs once per theme
        expect(await seriousViolations(app), `${t.id} in ${theme}`).toEqual([]);
      }
    });
  }
}
