// The Settings page against the real back end and the fixture's files on disk.
import { readFileSync } from "node:fs";
import path from "node:path";
import { BACKUP_NAME, BACKUP_TEXT, STEAM_ID, expect, openRoute, test } from "./harness";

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
