// The Hardware page against the real back end on simulated Windows machines: a rich one whose
// analysis fills every section, and one whose memory modules cannot be read.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { artifacts, expect, makeSteamFixture, openRoute, test as base } from "./harness";
import { seriousViolations, storeLook } from "./look";
import type { Page } from "@playwright/test";

const PROCESSOR = "SELECT Name, NumberOfCores, NumberOfLogicalProcessors, MaxClockSpeed FROM Win32_Processor";
const PERFORMANCE =
  "SELECT PercentProcessorPerformance FROM Win32_PerfFormattedData_Counters_ProcessorInformation WHERE Name='_Total'";
const MEMORY =
  "SELECT DeviceLocator, Capacity, Speed, ConfiguredClockSpeed, SMBIOSMemoryType, Manufacturer, PartNumber FROM Win32_PhysicalMemory";
const DISKS = "SELECT Model, InterfaceType, Size, Status FROM Win32_DiskDrive";
const SMART = "SELECT VendorSpecific FROM MSStorageDriver_FailurePredictData";
const GPUS = "SELECT Name, AdapterRAM, DriverVersion FROM Win32_VideoController WHERE PNPDeviceID LIKE 'PCI%'";

const str = (s: string) => ({ str: s });
const u32 = (n: number) => ({ u32: n });
const u64 = (n: number) => ({ u64: n });
const module = (slot: string, speed: number, configured: number) => ({
  DeviceLocator: str(slot),
  Capacity: u64(16 * 2 ** 30),
  Speed: u32(speed),
  ConfiguredClockSpeed: u32(configured),
  SMBIOSMemoryType: u32(34),
  Manufacturer: str("Kingston"),
  PartNumber: str("KF560C36-16"),
});
// A SMART buffer whose temperature attribute (194) reads 48 °C.
const smart = { VendorSpecific: { arr: [16, 0, 194, 0x22, 0, 100, 100, 48, 0, 0, 0, 0, 0, 0].map((b) => ({ u8: b })) } };

/** An X3D processor whose memory runs below its rating, an NVMe system disk, a SATA SSD and a GeForce. */
function richCim(memoryReadable: boolean) {
  const cim: Record<string, unknown> = {
    [PROCESSOR]: [
      {
        Name: str("AMD Ryzen 7 7800X3D 8-Core Processor"),
        NumberOfCores: u32(8),
        NumberOfLogicalProcessors: u32(16),
        MaxClockSpeed: u32(4200),
      },
    ],
    [PERFORMANCE]: [{ PercentProcessorPerformance: u64(119) }],
    [DISKS]: [
      { Model: str("Samsung SSD 990 PRO 2TB"), InterfaceType: str("SCSI"), Size: u64(2000398934016), Status: str("OK") },
      { Model: str("Crucial MX500 1TB SSD"), InterfaceType: str("IDE"), Size: u64(1000204886016), Status: str("OK") },
    ],
    [GPUS]: [
      { Name: str("Microsoft Basic Display Adapter"), AdapterRAM: u32(0), DriverVersion: str("10.0") },
      { Name: str("NVIDIA GeForce RTX 4070"), AdapterRAM: u32(4293918720), DriverVersion: str("32.0.15.6094") },
    ],
  };
  if (memoryReadable) cim[MEMORY] = [module("DIMM_A2", 6000, 4800), module("DIMM_B2", 6000, 4800)];
  return cim;
}

function writeMachine(memoryReadable: boolean) {
  const steam = makeSteamFixture();
  const machine = {
    env: { APPDATA: steam.appdata, HOME: steam.root },
    clock: { start_ms: 1_700_000_000_000 },
    registry: { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam": { InstallPath: { REG_SZ: steam.steam } } },
    system: { cpus: Array.from({ length: 16 }, () => ({ brand: "AMD Ryzen 7 7800X3D 8-Core Processor", mhz: 4200 })) },
    wmi: { "ROOT\\CIMV2": richCim(memoryReadable), "root\\wmi": { [SMART]: [smart] } },
  };
  writeFileSync(steam.machineFile, JSON.stringify(machine, null, 2));
  return steam;
}

const test = base.extend<{ memoryReadable: boolean }>({
  memoryReadable: [true, { option: true }],
  steam: async ({ memoryReadable }, use) => {
    await use(writeMachine(memoryReadable));
  },
});
// Every test starts its own server and analyses; the shared machine is slow under parallel builds.
test.describe.configure({ timeout: 180_000 });

/** The page's own text with the back end's Russian analysis texts (marked lang="ru") left out. */
async function pageTextWithoutBackendRussian(page: Page) {
  return page.locator("main").evaluate((main) => {
    const copy = main.cloneNode(true) as HTMLElement;
    copy.querySelectorAll('[lang="ru"]').forEach((e) => e.remove());
    return copy.innerText;
  });
}

const shot = (name: string) => {
  mkdirSync(artifacts, { recursive: true });
  return path.join(artifacts, name);
};

test.describe("a machine with everything readable", () => {
  test("renders every section of the report", async ({ app }) => {
    await openRoute(app, "/hardware");
    const header = app.getByTestId("hardware-header");
    await expect(header).toBeVisible();
    // Memory at 4800 of 6000 (critical), below the sweet spot (warning), X3D memory (warning), X3D info, SATA…
    await expect(app.getByTestId("hardware-score")).toHaveText(/^\d+$/);
    await expect(header.getByText(/^\d+ критических$/)).toBeVisible();
    await expect(app.getByText("Beta: глубокий анализ железа")).toBeVisible();

    const cpu = app.locator("#hw-cpu");
    await expect(cpu.getByText("Ryzen 7 7800X3D 8-Core Processor", { exact: true })).toBeVisible();
    await expect(cpu.getByText("Zen 4 (3D V-Cache)")).toBeVisible();
    await expect(cpu.getByText("8C / 16T")).toBeVisible();
    await expect(cpu.getByText("ожидается 5000 МГц")).toBeVisible();
    await expect(cpu.getByText("X3D / 3D V-Cache")).toBeVisible();
    await expect(cpu.getByText("Рекомендуемая память: DDR5-6000")).toBeVisible();

    const ram = app.locator("#hw-ram");
    await expect(ram.getByText("32 ГБ DDR5")).toBeVisible();
    await expect(ram.getByText("Dual", { exact: true })).toBeVisible();
    await expect(ram.getByText("рейтинг 6000 МГц (XMP/EXPO)")).toBeVisible();
    await expect(ram.getByText("XMP/EXPO выключен — память на 4800 вместо 6000 МГц")).toBeVisible();
    await expect(ram.getByText("DIMM_A2")).toBeVisible();
    await expect(ram.getByText("1:1 ✓")).toBeVisible();

    const storage = app.locator("#hw-storage");
    await expect(storage.getByText("Samsung SSD 990 PRO 2TB")).toBeVisible();
    await expect(storage.getByText("Системный")).toBeVisible();
    await expect(storage.getByText("48°C")).toBeVisible();
    await expect(storage.getByText("⚡ NVMe — оптимально для CS2")).toBeVisible();
    await expect(storage.getByText("SATA SSD", { exact: true })).toBeVisible();

    const gpu = app.locator("#hw-gpu");
    await expect(gpu.getByText("RTX 4070", { exact: true })).toBeVisible();
    await expect(gpu.getByText("Видеопамять достаточна для CS2 в 4K")).toBeVisible();

    await expect(app.getByTestId("compat-cpuRam")).toContainText("4800 МГц / рек. 6000 МГц");
    await expect(app.getByTestId("compat-cpuRam")).toContainText("+1200 МГц до sweet-spot");
    await expect(app.getByTestId("compat-xmp")).toContainText("Выключен (4800→6000 МГц)");
    await expect(app.getByTestId("compat-storage")).toContainText("Оптимально");
    await expect(app.getByTestId("compat-fabric")).toContainText("FCLK = MCLK, латентность оптимальна");

    // Critical issues come first and start open, with their numbered fixes.
    const issues = app.locator("#hw-issues");
    await expect(issues.getByRole("heading")).toHaveText(/^Диагностика — \d+ (проблема|проблемы|проблем)$/);
    const first = issues.getByRole("button").first();
    await expect(first).toContainText("Критично");
    await expect(first).toContainText("EXPO не включён");
    await expect(issues.getByText("Как исправить:").first()).toBeVisible();

    await app.screenshot({ path: shot("hardware-dark-ru.png"), fullPage: true });
    expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);
  });

  test("copies the recommendation into the Constructor's video group", async ({ app }) => {
    await openRoute(app, "/hardware");
    await app.getByRole("button", { name: "Подобрать видеонастройки" }).click();
    const answer = app.getByTestId("video-recommendation");
    await expect(answer.getByText(/^Пресет: (Low|Medium|High|Ultra)$/)).toBeVisible();
    await expect(answer.getByText("Базовый пресет")).toBeVisible();
    await answer.getByRole("button", { name: "Применить в Конструкторе" }).click();
    await expect(answer).toBeHidden();

    const video = await app.evaluate(() => JSON.parse(localStorage.getItem("game-settings-storage-v3") ?? "{}").state?.video);
    // The 4070's 12 GB lifts the textures above the preset's base level; MSAA and shadows follow the preset.
    expect(video.textureDetail).toBeGreaterThan(video.shaderQuality);
    expect(video).toMatchObject({ vsync: 0, lowLatency: 0 });

    // The analysis stays in the shared state: coming back does not analyse again.
    const calls: string[] = [];
    app.on("request", (r) => r.url().includes("/ipc/") && calls.push(new URL(r.url()).pathname));
    await openRoute(app, "/settings");
    await openRoute(app, "/hardware");
    await expect(app.getByTestId("hardware-header")).toBeVisible();
    expect(calls).not.toContain("/ipc/analyze_hardware");
  });

  test("light theme and English: no serious axe findings, no page text left in Russian", async ({ app }) => {
    test.setTimeout(300_000); // four full analyses
    await openRoute(app, "/hardware");
    await expect(app.getByTestId("hardware-header")).toBeVisible();
    await storeLook(app, { theme: "light", lang: "en" });
    await app.reload();
    await expect(app.getByRole("heading", { level: 1 })).toHaveText("Hardware");
    await expect(app.getByTestId("hardware-header")).toBeVisible();
    await app.locator("#hw-issues").getByRole("button").nth(1).click();
    expect(await pageTextWithoutBackendRussian(app)).not.toMatch(/[А-Яа-яЁё]/);
    await app.screenshot({ path: shot("hardware-light-en.png"), fullPage: true });
    expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);

    await storeLook(app, { theme: "dark", lang: "en" });
    await app.reload();
    await expect(app.getByTestId("hardware-header")).toBeVisible();
    expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);
    await storeLook(app, { theme: "light", lang: "ru" });
    await app.reload();
    await expect(app.getByTestId("hardware-header")).toBeVisible();
    expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);
  });
});

test.describe("a machine whose memory modules cannot be read", () => {
  test.use({ memoryReadable: false });

  test("shows the error with a retry that analyses again", async ({ app }) => {
    await openRoute(app, "/hardware");
    const alert = app.getByRole("alert");
    await expect(alert).toContainText("Ошибка: WMI query failed");
    await app.screenshot({ path: shot("hardware-error-dark-ru.png"), fullPage: true });
    expect(await seriousViolations(app, { include: ["main"] })).toEqual([]);

    const analyses: string[] = [];
    app.on("request", (r) => r.url().endsWith("/ipc/analyze_hardware") && analyses.push(r.url()));
    await alert.getByRole("button", { name: "Попробовать снова" }).click();
    await expect.poll(() => analyses.length).toBe(1);
    await expect(alert).toContainText("Ошибка: WMI query failed");
    await expect(app.getByTestId("hardware-header")).toHaveCount(0);
  });
});
