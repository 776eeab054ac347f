// The Binds page against the real back end: key capture, macros, validation, writing autoexec.cfg.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import type { Page } from "@playwright/test";
import { artifacts, BACKUP_NAME, expect, openRoute, test } from "./harness";
import { seriousViolations, storeLook } from "./look";

const OLD_AUTOEXEC = "// current autoexec\nsensitivity 1.5\n";

const key = (page: Page, name: string) => page.locator(`[data-key="${name}"]`);

test.describe.configure({ timeout: 240_000 });

/** Opens the page once the start-up import has replaced the stored binds with the game's. */
async function openBinds(page: Page) {
  await openRoute(page, "/binds");
  await expect(key(page, "MOUSE1")).toHaveAttribute("aria-label", "MOUSE1: +attack");
  await expect(key(page, "W")).toHaveAttribute("aria-label", "W");
}

/** A profile file whose binds hold an empty command, loaded on the Constructor page. */
async function loadProfileWithEmptyBind(page: Page) {
  await openRoute(page, "/constructor");
  const crosshair = {
    style: 4, size: 2, gap: 0, thickness: 1, alpha: 200, dot: false, color: 1, colorR: 255, colorG: 140, colorB: 0,
    outline: false, outlineThickness: 1, tStyle: false, useAlpha: true, fixedCrosshairGap: 3,
  };
  const profile = {
    version: 1, name: "empty-bind", created: "2026-01-01T00:00:00.000Z", crosshair,
    viewmodel: {}, hud: {}, mouse: {}, sound: {}, video: {}, game: {}, binds: { F5: "" },
  };
  await page.locator('input[type="file"]').setInputFiles({
    name: "empty-bind.cs2profile.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(profile)),
  });
  await expect(page.getByText("Профиль «empty-bind» загружен")).toBeVisible();
}

test("binds keys by capture, adds a macro, blocks on errors and writes the file shown", async ({ app, steam }) => {
  await openBinds(app);
  // A profile brings an empty bind: a validation error that must block the write.
  await loadProfileWithEmptyBind(app);
  await openRoute(app, "/binds");

  await expect(app.getByTestId("findings")).toHaveText("1 errors · 0 warnings");
  await expect(app.getByText("Ошибки блокируют запись")).toBeVisible();
  await expect(app.getByText("f5: empty bind command").first()).toBeVisible();
  await app.getByRole("button", { name: "Preview и запись" }).click();
  await expect(app.getByText("Исправь ошибки биндов перед записью")).toBeVisible();
  const dialog = app.getByRole("dialog");
  await expect(dialog.getByTestId("binds-errors")).toHaveText("1");
  await expect(dialog.getByRole("button", { name: "Записать в CS2" })).toBeDisabled();
  await dialog.getByRole("button", { name: "Отмена" }).click();
  await expect(dialog).toBeHidden();

  // Capture: the right Shift is RSHIFT, the keypad 5 is KP_5, the wheel turns name themselves.
  const capture = app.getByRole("button", { name: "⌨ Выбрать клавишей" });
  await capture.click();
  await expect(app.getByRole("button", { name: "⌨ Нажмите клавишу..." })).toBeVisible();
  await app.keyboard.press("ShiftRight");
  await expect(key(app, "RSHIFT")).toHaveAttribute("aria-pressed", "true");
  await expect(app.getByRole("button", { name: "⌨ Выбрать клавишей" })).toBeVisible();
  const input = app.getByPlaceholder("Введите команду...");
  await input.fill("  +speed  ");
  await input.press("Enter");
  await expect(key(app, "RSHIFT")).toHaveAttribute("aria-label", "RSHIFT: +speed");

  await capture.click();
  await app.keyboard.press("Numpad5");
  await expect(key(app, "KP_5")).toHaveAttribute("aria-pressed", "true");
  await app.getByRole("button", { name: /^Флешка/ }).click();
  await expect(key(app, "KP_5")).toHaveAttribute("aria-label", "KP_5: slot6");

  await capture.click();
  await app.mouse.move(300, 300);
  await app.mouse.wheel(0, -120);
  await expect(key(app, "MWHEELUP")).toHaveAttribute("aria-pressed", "true");

  // Applying empty text refuses it.
  await input.fill("   ");
  await input.press("Enter");
  await expect(app.getByText("Команда бинда не может быть пустой")).toBeVisible();
  await expect(key(app, "MWHEELUP")).toHaveAttribute("aria-label", "MWHEELUP");

  // The empty bind is fixed by choosing F5 with the arrow keys from F4 and applying a command.
  await key(app, "F4").click();
  await key(app, "F4").press("ArrowRight");
  await expect(key(app, "F5")).toBeFocused();
  await app.keyboard.press("Enter");
  await expect(key(app, "F5")).toHaveAttribute("aria-pressed", "true");
  await input.fill("+voicerecord");
  await input.press("Enter");
  await expect(app.getByText("Валидация: ошибок нет")).toBeVisible();

  // A macro binds its key and lists its aliases once.
  await app.getByRole("button", { name: "Добавить: Jump-throw" }).click();
  await expect(app.getByText('Добавлен: bind "ALT" "+jumpthrow"')).toBeVisible();
  await expect(app.getByText("Алиасы (2)")).toBeVisible();
  await app.getByRole("button", { name: "Добавить: Jump-throw" }).click();
  await expect(app.getByText("Алиасы (2)")).toBeVisible();
  await expect(key(app, "ALT")).toHaveAttribute("aria-label", "ALT: +jumpthrow");

  await app.getByRole("button", { name: "Preview и запись" }).click();
  await expect(dialog.getByText("5 binds · 2 aliases")).toBeVisible();
  await expect(dialog.getByTestId("binds-destination")).toHaveText(`${steam.cfg}/autoexec.cfg`);
  await expect(dialog.getByText("Запись заменит текущий `autoexec.cfg`", { exact: false })).toBeVisible();
  const shown = await dialog.getByTestId("binds-lines").locator(":scope > div > span:last-child").allTextContents();
  const lines = shown.map((l) => (l === " " ? "" : l));
  expect(lines).toEqual([
    "// Binds - Halvex",
    "// Review this block before writing: it replaces autoexec.cfg through the desktop writer.",
    'alias "+jumpthrow" "+jump;-attack"',
    'alias "-jumpthrow" "-jump"',
    "",
    'bind "alt" "+jumpthrow"',
    'bind "f5" "+voicerecord"',
    'bind "kp_5" "slot6"',
    'bind "mouse1" "+attack"',
    'bind "rshift" "+speed"',
  ]);
  await app.screenshot({ path: path.join(artifacts, "binds-preview-ru-dark.png") });

  await dialog.getByRole("button", { name: "Записать в CS2" }).press("Enter");
  await expect(app.getByText("Бинды применены в CS2!")).toBeVisible();
  await expect(dialog).toBeHidden();
  expect(readFileSync(path.join(steam.cfg, "autoexec.cfg"), "utf8")).toBe(lines.join("\n"));
  const backups = readdirSync(steam.backups).filter((f) => f !== BACKUP_NAME);
  expect(backups).toHaveLength(1);
  expect(backups[0]).toMatch(/^autoexec_\d+\.cfg$/);
  expect(readFileSync(path.join(steam.backups, backups[0]), "utf8")).toBe(OLD_AUTOEXEC);
});

test("arrow keys walk the drawn keyboard and conflicts are counted", async ({ app }) => {
  await openBinds(app);
  await key(app, "W").focus();
  await app.keyboard.press("ArrowDown");
  await expect(key(app, "S")).toBeFocused();
  await app.keyboard.press("ArrowRight");
  await expect(key(app, "D")).toBeFocused();
  await app.keyboard.press("Enter");
  await expect(key(app, "D")).toHaveAttribute("aria-pressed", "true");
  await app.getByRole("button", { name: /^Выстрел/ }).click();
  await expect(app.getByTestId("conflicts")).toHaveText("! 1 конфликт");
  await expect(app.getByTestId("findings")).toHaveText("0 errors · 1 warnings");
  await expect(app.getByText('d, mouse1 all run "+attack"')).toBeVisible();
  // Selecting the selected key again deselects it.
  await key(app, "D").click();
  await expect(app.getByText("Нажмите на клавишу выше чтобы назначить бинд")).toBeVisible();
});

test("English texts, accessibility in both themes, screenshots", async ({ app }) => {
  for (const lang of ["ru", "en"] as const) {
    for (const theme of ["dark", "light"] as const) {
      await storeLook(app, { theme, lang });
      await app.reload();
      await openBinds(app);
      await app.getByRole("button", { name: lang === "ru" ? "Добавить: Crouch-jump" : "Add: Crouch-jump" }).click();
      await expect(key(app, "MOUSE4")).toHaveAttribute("aria-pressed", "true");
      await expect(app.getByRole("button", { name: lang === "ru" ? /^Вперёд/ : /^Forward/ })).toBeVisible();
      await app.waitForTimeout(300);
      expect(await seriousViolations(app)).toEqual([]);
      await app.screenshot({ path: path.join(artifacts, `binds-${lang}-${theme}.png`), fullPage: true });
      if (lang === "en") {
        const text = await app.locator("main").innerText();
        expect(text.match(/[А-Яа-яЁё]+/g) ?? []).toEqual([]);
      }
    }
  }
});
