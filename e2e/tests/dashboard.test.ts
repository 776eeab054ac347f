// The Dashboard against the real back end: a found game with two Steam profiles, and a machine
// without Steam where the player points to the game folder.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { STEAM_ID, artifacts, expect, startServe, test, watchCommands, type Serving, type SteamFixture } from "./harness";
import { lookOnEveryLoad, seriousViolations } from "./look";

const SECOND_ID = "987654321";

function write(file: string, text: string) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, text);
}

/** A second profile whose crosshair differs from the first one's. */
function addSecondProfile(steam: SteamFixture) {
  const cfg = path.join(steam.steam, "userdata", SECOND_ID, "730", "local", "cfg");
  write(path.join(cfg, "cs2_user_convars_0_slot0.vcfg"), '"config"\n{\n\t"convars"\n\t{\n\t\t"cl_crosshairsize"\t\t"5"\n\t\t"cl_crosshairstyle"\t\t"2"\n\t}\n}\n');
  return cfg;
}

const MACHINE_SYSTEM = {
  cpus: Array.from({ length: 16 }, () => ({ brand: "AMD Ryzen 7 7800X3D 8-Core Processor", mhz: 4200 })),
  physical_cores: 8,
  cpu_usage_percent: 12.5,
  memory: { total_bytes: 34359738368, available_bytes: 17179869184 },
  processes: [],
};

/** Serves the fixture's Steam folders with a machine file of our own. */
async function serve(steam: SteamFixture, machine: Record<string, unknown>): Promise<Serving> {
  const file = path.join(steam.root, "dashboard-machine.json");
  writeFileSync(file, JSON.stringify(machine, null, 2));
  return startServe(file);
}

const withSteam = (steam: SteamFixture) => ({
  env: { APPDATA: steam.appdata, HOME: steam.root },
  registry: { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam": { InstallPath: { REG_SZ: steam.steam } } },
  system: MACHINE_SYSTEM,
});

let serving: Serving | null = null;
test.afterEach(async () => {
  await serving?.stop();
  serving = null;
});

test("a found game: chips, tiles, sections and the configuration's crosshair", async ({ page, steam }) => {
  serving = await serve(steam, withSteam(steam));
  await page.goto(serving.url);
  const chips = page.getByTestId("chips");
  await expect(chips.getByText("CS2 найден")).toBeVisible();
  await expect(chips.getByText("Конфиги прочитаны")).toBeVisible();
  await expect(chips.getByText("Steam Cloud без предупреждений")).toBeVisible();

  // sensitivity 1.5 from config.cfg, 800 DPI, m_yaw 0.022: 914.4 / 26.4 = 34.6 cm per turn.
  await expect(page.getByTestId("tile-mouse")).toContainText("34.6 см / 360°");
  await expect(page.getByTestId("tile-mouse")).toContainText("eDPI 1200 · средняя чувствительность");
  await expect(page.getByTestId("tile-video")).toContainText("1920×1080");
  await expect(page.getByTestId("tile-system")).toContainText("32.0 ГБ");

  await expect(page.getByText("AMD Ryzen 7 7800X3D 8-Core Processor")).toBeVisible();
  await expect(page.getByText("8 / 16")).toBeVisible();
  await expect(page.getByText("16.0 ГБ свободно, занято около 50%")).toBeVisible();
  await expect(page.getByTestId("cs2-found")).toContainText(steam.game);

  const crosshair = page.getByTestId("crosshair-figures");
  await expect(crosshair).toContainText("Размер3");
  await expect(crosshair).toContainText(STEAM_ID);
  await expect(page.getByTestId("crosshair-preview")).toBeVisible();
  // One profile: no list to switch between.
  await expect(page.getByTestId("profiles")).toHaveCount(0);
});

test("Steam Cloud on shows the warning chip", async ({ page, steam }) => {
  const machine = withSteam(steam);
  (machine.registry as Record<string, unknown>)["HKEY_CURRENT_USER\\Software\\Valve\\Steam\\Apps\\730"] = { Cloud: { REG_DWORD: 1 } };
  serving = await serve(steam, machine);
  await page.goto(serving.url);
  await expect(page.getByTestId("chips").getByText("CS2 найден")).toBeVisible();
  await expect(page.getByTestId("chips").getByText("Steam Cloud включён")).toBeVisible();
  await expect(page.getByTestId("chips")).not.toContainText("Steam Cloud без предупреждений");
});

test("no Steam: the page says why and the picked folder finds the game; a cancelled picker changes nothing", async ({ page, steam }) => {
  serving = await serve(steam, { env: { APPDATA: steam.appdata, HOME: steam.root }, system: MACHINE_SYSTEM });
  const log = watchCommands(page);
  await page.goto(serving.url);
  const section = page.getByTestId("cs2-not-found");
  await expect(section).toContainText("CS2 не обнаружен");
  await expect(page.getByTestId("not-found-reason")).toHaveAttribute("data-reason", "no_steam");
  await expect(page.getByTestId("not-found-reason")).toContainText("Steam не найден");
  await expect(page.getByTestId("chips").getByText("CS2 не найден")).toBeVisible();

  // Cancelled: no detection runs, the page stays as it was.
  await section.getByRole("button", { name: "Указать путь" }).click();
  const dialog = page.getByRole("dialog", { name: "Укажите папку Counter-Strike 2" });
  await expect(dialog).toBeVisible();
  const detections = log.names().filter((n) => n === "detect_cs2").length;
  await dialog.getByRole("button", { name: "Отмена" }).click();
  await expect(dialog).toBeHidden();
  await page.waitForTimeout(300);
  expect(log.names().filter((n) => n === "detect_cs2")).toHaveLength(detections);
  await expect(section).toContainText("CS2 не обнаружен");

  // A folder without the game is refused with the back end's text.
  await section.getByRole("button", { name: "Указать путь" }).click();
  await dialog.getByRole("textbox").fill(steam.root);
  await dialog.getByRole("button", { name: "Выбрать" }).click();
  await expect(page.getByTestId("not-found-reason")).toHaveAttribute("data-reason", "folder_rejected");
  await expect(section).toContainText(`cs2.exe не найден в указанной папке: ${steam.root}`);

  // The game folder: found, with the profile of the Steam folder around it.
  await section.getByRole("button", { name: "Указать путь" }).click();
  await dialog.getByRole("textbox").fill(steam.game);
  await dialog.getByRole("button", { name: "Выбрать" }).click();
  await expect(page.getByTestId("cs2-found")).toContainText(steam.game);
  await expect(page.getByTestId("chips").getByText("CS2 найден")).toBeVisible();
  const call = log.calls.filter((c) => c.command === "detect_cs2").at(-1)!;
  expect(call.args).toEqual({ overridePath: steam.game });
});

test("English without Steam: the explanation, the picker and the refused folder carry no Russian", async ({ page, steam }) => {
  serving = await serve(steam, { env: { APPDATA: steam.appdata, HOME: steam.root }, system: MACHINE_SYSTEM });
  await lookOnEveryLoad(page, { lang: "en", theme: "dark" });
  await page.goto(serving.url);
  const section = page.getByTestId("cs2-not-found");
  await expect(page.getByTestId("not-found-reason")).toContainText("Steam was not found on this computer");
  await section.getByRole("button", { name: "Choose folder" }).click();
  const dialog = page.getByRole("dialog", { name: "Choose the Counter-Strike 2 folder" });
  await expect(dialog.getByRole("button", { name: "Cancel" })).toBeVisible();
  await dialog.getByRole("textbox").fill(steam.root);
  await dialog.getByRole("button", { name: "Choose" }).click();
  await expect(page.getByTestId("not-found-reason")).toHaveAttribute("data-reason", "folder_rejected");
  await expect(section).toContainText(`cs2.exe was not found in the chosen folder: ${steam.root}`);
  const russian = await page.locator("body").evaluate((body) => (/[А-Яа-яЁё]/.test(body.innerText) ? body.innerText : ""));
  expect(russian).toBe("");
  await page.screenshot({ path: path.join(artifacts, "dashboard-no-steam-en-dark.png"), fullPage: true });
});

test("Steam without the game says so", async ({ page, steam }) => {
  const machine = withSteam(steam);
  // Steam's root without the game's library folder: point the registry at a copy-less Steam.
  const bare = path.join(steam.root, "BareSteam");
  mkdirSync(path.join(bare, "userdata", "555", "730", "local", "cfg"), { recursive: true });
  (machine.registry as Record<string, Record<string, unknown>>)["HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam"] = { InstallPath: { REG_SZ: bare } };
  serving = await serve(steam, machine);
  await page.goto(serving.url);
  await expect(page.getByTestId("not-found-reason")).toHaveAttribute("data-reason", "no_game");
  await expect(page.getByTestId("not-found-reason")).toContainText("Steam найден, но ни в одной его библиотеке нет Counter-Strike 2.");
});

test("profiles: a label survives a reload, and switching reads the other profile's configuration", async ({ page, steam }) => {
  const secondCfg = addSecondProfile(steam);
  serving = await serve(steam, withSteam(steam));
  const log = watchCommands(page);
  await page.goto(serving.url);
  const entries = page.getByTestId("profile-entry");
  await expect(entries).toHaveCount(2);
  const active = page.locator(`[data-testid=profile-entry][data-steam-id="${await entries.first().getAttribute("data-steam-id")}"]`);
  await expect(active).toContainText("активен");

  const second = page.locator(`[data-testid=profile-entry][data-steam-id="${SECOND_ID}"]`);
  const box = second.getByLabel("Метка аккаунта");
  await box.fill("  Smurf  ");
  await expect(second).toContainText("Smurf");
  await page.reload();
  await expect(page.locator(`[data-testid=profile-entry][data-steam-id="${SECOND_ID}"]`)).toContainText("Smurf");
  const stored = await page.evaluate(() => localStorage.getItem("steam-profile-labels-storage"));
  expect(JSON.parse(stored!).state.labels[SECOND_ID]).toBe("Smurf");

  // Switch unless it is already the active one (the order follows the files' times).
  const wasActive = (await page.locator(`[data-testid=profile-entry][data-steam-id="${SECOND_ID}"]`).textContent())!.includes("активен");
  const target = wasActive ? STEAM_ID : SECOND_ID;
  const targetCfg = wasActive ? steam.userdataCfg : secondCfg;
  await page.locator(`[data-testid=profile-entry][data-steam-id="${target}"]`).getByRole("button").click();
  await expect(page.locator(`[data-testid=profile-entry][data-steam-id="${target}"]`)).toContainText("активен");
  await expect
    .poll(() => log.calls.filter((c) => c.command === "read_current_config").at(-1)?.args.userdataCfgPath)
    .toBe(targetCfg);
  await expect(page.getByTestId("crosshair-figures")).toContainText(wasActive ? "Размер3" : "Размер5");
  await expect(page.getByTestId("crosshair-figures")).toContainText(target);
});

for (const theme of ["dark", "light"] as const) {
  for (const lang of ["ru", "en"] as const) {
    test(`${lang} ${theme}: no serious accessibility violations${lang === "en" ? ", no Russian left" : ""}`, async ({ page, steam }) => {
      addSecondProfile(steam);
      serving = await serve(steam, withSteam(steam));
      await lookOnEveryLoad(page, { lang, theme });
      await page.goto(serving.url);
      await expect(page.getByTestId("crosshair-figures")).toBeVisible();
      await expect(page.getByTestId("tile-system")).not.toContainText(lang === "en" ? "loading" : "загрузка");
      expect(await seriousViolations(page)).toEqual([]);
      if (lang === "en") {
        const russian = await page.locator("main").evaluate((main) => {
          const walker = document.createTreeWalker(main, NodeFilter.SHOW_TEXT);
          const found: string[] = [];
          for (let n = walker.nextNode(); n; n = walker.nextNode())
            if (/[А-Яа-яЁё]/.test(n.textContent ?? "")) found.push(n.textContent!.trim());
          const attrs = [...main.querySelectorAll("[placeholder],[aria-label],[title]")].flatMap((el) =>
            ["placeholder", "aria-label", "title"].map((a) => el.getAttribute(a) ?? "").filter((v) => /[А-Яа-яЁё]/.test(v)),
          );
          return [...found, ...attrs];
        });
        expect(russian).toEqual([]);
      }
      await page.screenshot({ path: path.join(artifacts, `dashboard-${lang}-${theme}.png`), fullPage: true });
    });
  }
}
