#!/usr/bin/env node
// "Пересканировать" on the Hardware page to the rendered report, on a simulated machine, split
// into the back end's part (the analyze_hardware request, from the browser's resource timing)
// and the interface's part (answer received → report committed and painted).
//
//   node bench/ui/hardware_rescan.mjs [--runs N] [--binary build/dev/halvex_e2e]
//
// Uses the end-to-end suite's Playwright (e2e/node_modules) and Debian's chromium.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(path.join(root, "e2e", "package.json"));
const { chromium } = require("playwright-core");

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const runs = Number(arg("--runs", "20"));
const binary = path.resolve(arg("--binary", path.join(root, "build", "dev", "halvex_e2e")));

const str = (s) => ({ str: s });
const u32 = (n) => ({ u32: n });
const u64 = (n) => ({ u64: n });
const module = (slot) => ({
  DeviceLocator: str(slot), Capacity: u64(16 * 2 ** 30), Speed: u32(6000), ConfiguredClockSpeed: u32(4800),
  SMBIOSMemoryType: u32(34), Manufacturer: str("Kingston"), PartNumber: str("KF560C36-16"),
});
// The end-to-end suite's rich machine: X3D processor, memory below its rating, NVMe + SATA, GeForce.
function machine(dir, realClock) {
  return {
    env: { APPDATA: path.join(dir, "appdata"), HOME: dir },
    ...(realClock ? {} : { clock: { start_ms: 1_700_000_000_000 } }),
    system: { cpus: Array.from({ length: 16 }, () => ({ brand: "AMD Ryzen 7 7800X3D 8-Core Processor", mhz: 4200 })) },
    wmi: {
      "ROOT\\CIMV2": {
        "SELECT Name, NumberOfCores, NumberOfLogicalProcessors, MaxClockSpeed FROM Win32_Processor": [
          { Name: str("AMD Ryzen 7 7800X3D 8-Core Processor"), NumberOfCores: u32(8), NumberOfLogicalProcessors: u32(16), MaxClockSpeed: u32(4200) },
        ],
        "SELECT PercentProcessorPerformance FROM Win32_PerfFormattedData_Counters_ProcessorInformation WHERE Name='_Total'": [
          { PercentProcessorPerformance: u64(119) },
        ],
        "SELECT DeviceLocator, Capacity, Speed, ConfiguredClockSpeed, SMBIOSMemoryType, Manufacturer, PartNumber FROM Win32_PhysicalMemory": [
          module("DIMM_A2"), module("DIMM_B2"),
        ],
        "SELECT Model, InterfaceType, Size, Status FROM Win32_DiskDrive": [
          { Model: str("Samsung SSD 990 PRO 2TB"), InterfaceType: str("SCSI"), Size: u64(2000398934016), Status: str("OK") },
          { Model: str("Crucial MX500 1TB SSD"), InterfaceType: str("IDE"), Size: u64(1000204886016), Status: str("OK") },
        ],
        "SELECT Name, AdapterRAM, DriverVersion FROM Win32_VideoController WHERE PNPDeviceID LIKE 'PCI%'": [
          { Name: str("NVIDIA GeForce RTX 4070"), AdapterRAM: u32(4293918720), DriverVersion: str("32.0.15.6094") },
        ],
      },
    },
  };
}

function serve(file, dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ["serve", "--port", "0", "--platform", `sim:${file}`], {
      stdio: ["ignore", "pipe", "inherit"],
      env: { ...process.env, XDG_DATA_HOME: path.join(dir, "xdg") },
    });
    let out = "";
    child.on("error", reject);
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/^Halvex serving at (\S+)\n/);
      if (m) resolve({ url: m[1], child });
    });
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const p90 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.9))];

async function measure(realClock) {
  const dir = mkdtempSync(path.join(tmpdir(), "halvex-bench-hw-"));
  const file = path.join(dir, "machine.json");
  writeFileSync(file, JSON.stringify(machine(dir, realClock)));
  const { url, child } = await serve(file, dir);
  const browser = await chromium.launch({ executablePath: process.env.HALVEX_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(url); // the page takes the token out of the address, then routes by hash
    await page.evaluate(() => (location.hash = "#/hardware"));
    await page.getByTestId("hardware-header").waitFor();
    const backend = [];
    const render = [];
    for (let i = 0; i < runs; i++) {
      const t = await page.evaluate(async () => {
        performance.clearResourceTimings();
        const button = [...document.querySelectorAll("main button")].find((b) => /Пересканировать|Rescan/.test(b.textContent ?? ""));
        const clicked = performance.now();
        button.click();
        // Wait for the button to come back (the store's loading flag cleared, report re-rendered), then a paint.
        await new Promise((done) => {
          const check = () => (button.disabled ? requestAnimationFrame(check) : done());
          requestAnimationFrame(check);
        });
        await new Promise((done) => requestAnimationFrame(() => done()));
        const painted = performance.now();
        const ipc = performance.getEntriesByType("resource").find((e) => e.name.endsWith("/ipc/analyze_hardware"));
        return { clicked, start: ipc.startTime, end: ipc.responseEnd, painted };
      });
      backend.push(t.end - t.start);
      render.push(t.painted - t.end);
    }
    return { backend, render };
  } finally {
    await browser.close();
    child.kill("SIGTERM");
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const realClock of [false, true]) {
  const { backend, render } = await measure(realClock);
  const label = realClock ? "real clock (600 ms load probe runs)" : "virtual clock (probe's sleeps skipped)";
  console.log(`${label}, ${runs} rescans:`);
  console.log(`  back end (analyze_hardware request): median ${median(backend).toFixed(1)} ms, p90 ${p90(backend).toFixed(1)} ms`);
  console.log(`  rendering (answer → painted report): median ${median(render).toFixed(1)} ms, p90 ${p90(render).toFixed(1)} ms`);
}
