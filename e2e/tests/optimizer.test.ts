// The Optimizer page against the real back end: a simulated Windows machine whose in-memory
// registry the tweaks really change, and the Linux platform, where nothing may be applied.
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import type { Page } from "@playwright/test";
import { artifacts, expect, makeSteamFixture, openRoute, startServe, test as base, type Serving } from "./harness";
import { seriousViolations, storeLook } from "./look";

const DWM = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Dwm";
const GRAPHICS = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
const INTERFACES = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
// What powercfg prints for the minimum-cores setting: the range first, the current indexes last.
const CPMINCORES_50 = [
  "Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)",
  "  Subgroup GUID: 54533251-82be-4824-96c1-47b60b740d00  (Processor power management)",
  "    Power Setting GUID: 0cc5b647-c1df-4637-891a-dec35c318583  (Processor performance core parking min cores)",
  "      Minimum Possible Setting: 0x00000000",
  "      Maximum Possible Setting: 0x00000064",
  "      Possible Settings increment: 0x00000001",
  "      Possible Settings units: %",
  "    Current AC Power Setting Index: 0x00000032",
  "    Current DC Power Setting Index: 0x00000005",
  "",
].join("\r\n");

/** A Windows machine with HAGS on, MPO untouched, one network interface and Windows' tools. */
function writeWindowsMachine() {
  const steam = makeSteamFixture();
  const answer = (args: string[] | null, stdout = "", exit = 0) => ({ args, exit, stdout, stderr: "" });
  const machine = {
    env: { APPDATA: steam.appdata, HOME: steam.root, LOCALAPPDATA: path.join(steam.root, "local"), "ProgramFiles(x86)": null, ProgramFiles: null },
    clock: { start_ms: 1_700_000_000_000 },
    registry: {
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam": { InstallPath: { REG_SZ: steam.steam } },
      [DWM]: {},
      [GRAPHICS]: { HwSchMode: { REG_DWORD: 2 } },
      [`${INTERFACES}\\{4d36e972-e325-11ce-bfc1-08002be10318}`]: {},
      "HKEY_CURRENT_USER\\Software\\Microsoft\\GameBar": { AutoGameModeEnabled: { REG_DWORD: 1 } },
      "HKEY_CURRENT_USER\\Control Panel\\Mouse": {
        MouseSpeed: { REG_SZ: "1" },
        MouseThreshold1: { REG_SZ: "6" },
        MouseThreshold2: { REG_SZ: "10" },
      },
    },
    programs: {
      powercfg: [
        answer(["/getactivescheme"], "Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n"),
        answer(["-query", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMINCORES"], CPMINCORES_50),
        answer(null),
      ],
      sc: [answer(["query", "SysMain"], "SERVICE_NAME: SysMain\r\n        STATE              : 4  RUNNING\r\n"), answer(null)],
    },
    system: { cpus: Array.from({ length: 12 }, () => ({ brand: "AMD Ryzen 5 7600X 6-Core Processor", mhz: 4700 })) },
    wmi: {
      "ROOT\\CIMV2": {
        "SELECT Name, AdapterRAM, DriverVersion FROM Win32_VideoController": [
          { Name: { str: "NVIDIA GeForce RTX 4070" }, AdapterRAM: { u32: 4293918720 }, DriverVersion: { str: "32.0.15.6094" } },
        ],
      },
    },
  };
  writeFileSync(steam.machineFile, JSON.stringify(machine, null, 2));
  return steam;
}

const test = base.extend({
  steam: async ({}, use) => {
    await use(writeWindowsMachine());
  },
});
// Every test starts its own server and page; the shared machine is slow under parallel builds.
test.describe.configure({ timeout: 180_000 });

/** Asks the running back end directly, as the page would. */
async function backend(serving: Serving, command: string) {
  const res = await fetch(`http://127.0.0.1:${serving.port}/ipc/${command}`, {
    method: "POST",
    headers: { Authorization: `Bearer ${serving.token}`, "Content-Type": "application/json" },
    body: "{}",
  });
  return (await res.json()) as { ok?: Record<string, unknown>; error?: string };
}

const shot = (name: string) => {
  mkdirSync(artifacts, { recursive: true });
  return path.join(artifacts, name);
};

const card = (page: Page, key: string) => page.getByTestId(`card-${key}`);

test("one tweak changes the machine, the card follows after the refresh, and rollback brings it back", async ({ app, serving, steam }) => {
  await openRoute(app, "/optimizer");
  const mpo = card(app, "mpo_disabled");
  await expect(mpo.getByRole("button", { name: "Применить" })).toBeEnabled();
  // Game Mode is on already; the parking index is 50%, so that card is not counted.
  await expect(app.getByTestId("optimizer-score-value")).toHaveText("1 / 14");
  await expect(app.getByText("Нет сохранённых snapshot для отката")).toBeVisible();
  // The user's own models in the texts: heading and the parking card.
  await expect(app.getByRole("heading", { name: "Видеокарта (RTX 4070)" })).toBeVisible();
  await expect(card(app, "cpu_parking_disabled")).toContainText("Держит все ядра Ryzen 5 7600X активными постоянно.");
  // The parking card reads the current index (0x32 = 50%), not the range's maximum of 0x64.
  await expect(card(app, "cpu_parking_disabled")).toHaveAttribute("data-applied", "false");

  await mpo.getByRole("button", { name: "Применить" }).click();
  await expect(mpo.getByText("OverlayTestMode=5 установлен. Перезагрузите ПК для применения.")).toBeVisible();
  await expect(mpo.getByRole("button", { name: "Готово" })).toBeDisabled();
  await expect(mpo.getByText("Активно")).toBeVisible();
  await expect(app.getByTestId("optimizer-score-value")).toHaveText("2 / 14");
  expect((await backend(serving, "get_optimization_status")).ok?.mpo_disabled).toBe(true);
  expect(readdirSync(path.join(steam.appdata, "Korvane", "optimizer-backups"))).toEqual([
    expect.stringMatching(/^\d+_Disable_MPO\.json$/),
  ]);
  await expect(app.getByTestId("last-backup")).toContainText("Disable MPO · ");
  await app.screenshot({ path: shot("optimizer-dark-ru.png"), fullPage: true });
  expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);

  await app.getByRole("button", { name: "Откатить последнее" }).click();
  await expect(app.getByTestId("rollback-box").getByText("Restored previous state for Disable MPO")).toBeVisible();
  await expect(mpo.getByRole("button", { name: "Применить" })).toBeEnabled();
  await expect(app.getByText("Нет сохранённых snapshot для отката")).toBeVisible();
  expect((await backend(serving, "get_optimization_status")).ok?.mpo_disabled).toBe(false);
});

test("HAGS counts as applied once the scheduling is off", async ({ app }) => {
  await openRoute(app, "/optimizer");
  const hags = card(app, "hardware_accelerated_gpu_scheduling");
  await expect(hags).toContainText("Нужна перезагрузка");
  await expect(hags).toContainText("Нужны права администратора");
  await hags.getByRole("button", { name: "Почему это важно?" }).click();
  await expect(hags.getByText(/На RTX 4070 это добавляет non-deterministic latency/)).toBeVisible();
  await hags.getByRole("button", { name: "Применить" }).click();
  await expect(hags.getByRole("button", { name: "Готово" })).toBeDisabled();
});

test("bulk apply waits for the consent tick, then lists every result", async ({ app, serving }) => {
  await openRoute(app, "/optimizer");
  const bulk = app.getByTestId("bulk-box");
  await expect(bulk.getByRole("button", { name: "Advanced: применить всё" })).toHaveCount(0);
  await bulk.getByRole("button", { name: "Показать" }).click();
  const applyAll = bulk.getByRole("button", { name: "Advanced: применить всё" });
  await expect(applyAll).toBeDisabled();
  await expect(bulk.getByText("CS2 running")).toBeVisible();

  const consent = bulk.getByRole("checkbox");
  await consent.click();
  await expect(consent).toBeChecked();
  await applyAll.click();
  const results = bulk.getByTestId("bulk-results");
  await expect(results.getByRole("listitem")).toHaveCount(10);
  await expect(results).toContainText("Disable Mouse Acceleration: MouseSpeed=0");
  await expect(consent).not.toBeChecked();
  await expect(applyAll).toBeDisabled();
  await expect(card(app, "mouse_acceleration_disabled").getByRole("button", { name: "Готово" })).toBeVisible();
  expect((await backend(serving, "get_optimization_status")).ok?.mouse_acceleration_disabled).toBe(true);
});

test("clears the shader cache and reports the count", async ({ app }) => {
  await openRoute(app, "/optimizer");
  const shader = app.getByTestId("shader-card");
  await shader.getByRole("button", { name: "Очистить" }).click();
  await expect(shader).toContainText("Удалено 0 объектов из кэша шейдеров.");
});

test("light theme and English: no serious axe findings, no Russian left in the page's own texts", async ({ app }) => {
  await openRoute(app, "/optimizer");
  await expect(app.getByTestId("optimizer-score")).toBeVisible();
  await storeLook(app, { theme: "light", lang: "en" });
    await app.reload();
  await expect(app.getByRole("heading", { level: 1 })).toHaveText("System optimization");
  await expect(card(app, "cpu_parking_disabled")).toContainText("Keeps every core of the Ryzen 5 7600X active all the time.");
  await app.getByTestId("bulk-box").getByRole("button", { name: "Show" }).click();
  await card(app, "nvidia_performance_mode").getByRole("button", { name: "Why does it matter?" }).click();
  const text = await app.locator("main").evaluate((main) => {
    const copy = main.cloneNode(true) as HTMLElement;
    copy.querySelectorAll('[lang="ru"]').forEach((e) => e.remove());
    return copy.innerText;
  });
  expect(text).not.toMatch(/[А-Яа-яЁё]/);
  await app.screenshot({ path: shot("optimizer-light-en.png"), fullPage: true });
  expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);
  await storeLook(app, { theme: "light", lang: "ru" });
    await app.reload();
  await expect(app.getByTestId("optimizer-score")).toBeVisible();
  expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);
  await app.screenshot({ path: shot("optimizer-light-ru.png"), fullPage: true });
});

test.describe("on Linux", () => {
  test("every apply button is disabled and the page says tweaks are for Windows", async ({ page, steam }) => {
    const serving = await startServe(steam.machineFile, ["--platform", "linux"]);
    try {
      await page.goto(serving.url);
      await openRoute(page, "/optimizer");
      await expect(page.getByTestId("not-windows")).toContainText("Твики применяются только в Windows");
      // Nothing is in effect on this machine, HAGS included (its all-false record would read as "off").
      await expect(page.getByTestId("optimizer-score-value")).toHaveText("0 / 14");
      await expect(page.locator("main").getByRole("button", { name: "Готово" })).toHaveCount(0);
      const apply = page.locator("main").getByRole("button", { name: /^(Применить|Очистить|Откатить последнее)$/ });
      await expect(apply.first()).toBeVisible();
      for (const b of await apply.all()) await expect(b).toBeDisabled();
      await page.getByTestId("bulk-box").getByRole("button", { name: "Показать" }).click();
      await page.getByTestId("bulk-box").getByRole("checkbox").click();
      await expect(page.getByRole("button", { name: "Advanced: применить всё" })).toBeDisabled();
      await page.screenshot({ path: shot("optimizer-linux-dark-ru.png"), fullPage: true });
      expect(await seriousViolations(page, { include: ["main"] })).toEqual([]);
    } finally {
      await serving.stop();
    }
  });
});
