// The Analyzer page's cost: (a) CPU of the renderer and of `halvex serve` over 60 s of live
// sampling; (b) the time from the "view" click on a 50,000-frame session to its chart drawn.
// Usage: node bench/ui/analyzer.mjs [seconds]   (HALVEX_BINARY, HALVEX_CHROMIUM to override)
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "../../e2e/node_modules/playwright-core/index.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const binary = process.env.HALVEX_BINARY ?? path.join(repo, "build", "dev", "halvex_e2e");
const browserPath = process.env.HALVEX_CHROMIUM ?? "/usr/bin/chromium";
const SECONDS = Number(process.argv[2] ?? 60);
const FRAMES = 50_000;
const STUTTERS = FRAMES / 500; // one every 500 frames, see bigSession
const TICK = 100; // clock ticks per second (getconf CLK_TCK on Linux)
const GIB = 1024 ** 3;

/** utime + stime of a process, in seconds. */
function cpuSeconds(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const rest = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(rest[11]) + Number(rest[12])) / TICK;
}

// A steady machine: one sample repeated, the GPU tool answering each time.
function machine(root) {
  const appdata = path.join(root, "appdata");
  const sample = {
    cpus: Array.from({ length: 8 }, () => ({ brand: "Intel(R) Core(TM) i5-12400F", mhz: 4400 })),
    physical_cores: 6,
    cpu_usage_percent: 30,
    memory: { total_bytes: 16 * GIB, available_bytes: 8 * GIB },
    processes: [
      { pid: 100, name: "cs2.exe", cpu_percent: 180, rss_bytes: 3 * GIB },
      { pid: 200, name: "chrome.exe", cpu_percent: 40, rss_bytes: GIB },
    ],
  };
  return {
    appdata,
    json: {
      env: { APPDATA: appdata, HOME: root },
      registry: {},
      programs: { "nvidia-smi": [{ args: null, exit: 0, stdout: "62, 58, 5200, 12282\n", stderr: "" }] },
      system: [sample],
    },
  };
}

// A session of FRAMES frames at ~7 ms with a stutter every 500 frames, in the store's format.
function bigSession() {
  const start = 1_700_000_000_000;
  const frames = [];
  let t = 0;
  let stutters = 0;
  for (let i = 0; i < FRAMES; i++) {
    const stutter = i % 500 === 499;
    const ft = stutter ? 40 : 6 + (i % 3);
    t += ft;
    if (stutter) stutters++;
    frames.push({
      timestamp_ms: start + t, elapsed_ms: t, frame_time_ms: ft, cpu_pct: 30, gpu_pct: 60, ram_pct: 50,
      ram_used_mb: 8192, gpu_vram_used_mb: 5200, cpu_temp: null, gpu_temp: 58, disk_read_mbps: 0,
      disk_write_mbps: 0, nvme_temp: null, pagefile_mb: 0, is_stutter: stutter,
      stutter_cause: stutter ? "cpu_spike" : "none", stutter_reason: stutter ? "CPU 96%" : null,
    });
  }
  const info = {
    id: "bench-50k", started_at: start, ended_at: start + t, duration_ms: t, frame_count: FRAMES,
    stutter_count: stutters, micro_stutter_count: 0, avg_cpu_pct: 30, avg_gpu_pct: 60, max_cpu_pct: 30,
    max_gpu_pct: 60, peak_ram_mb: 8192, avg_frame_ms: t / FRAMES, p99_frame_ms: 40, jitter_ms: 2,
    max_frame_ms: 40, stutter_causes: { cpu_spike: stutters }, peak_disk_read_mbps: 0, avg_nvme_temp: null,
  };
  return { info, frames };
}

function startServe(machineFile) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ["serve", "--port", "0", "--platform", `sim:${machineFile}`], {
      stdio: ["ignore", "pipe", "pipe"],
      env: { ...process.env, XDG_DATA_HOME: path.join(path.dirname(machineFile), "xdg-data") },
    });
    let out = "";
    child.on("exit", (code) => reject(new Error(`halvex serve exited (${code})`)));
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/^Halvex serving at (\S+)\n/);
      if (m) resolve({ url: m[1], child });
    });
  });
}

// Headless Chromium also runs a renderer for its own omnibox popup (a "--top-chrome-webui"
// process, 0.2–0.4 % of a core of its own); it hosts nothing of the page, so it is shown apart.
async function rendererPids(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  const all = processInfo.filter((p) => p.type === "renderer").map((p) => p.id);
  const browserUi = (pid) => readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").includes("--top-chrome-webui");
  return { page: all.filter((p) => !browserUi(p)), ui: all.filter(browserUi) };
}

const root = mkdtempSync(path.join(tmpdir(), "halvex-bench-"));
const { appdata, json } = machine(root);
const sessions = path.join(appdata, "Korvane", "sessions");
mkdirSync(sessions, { recursive: true });
writeFileSync(path.join(sessions, "bench-50k.json"), JSON.stringify(bigSession()));
const machineFile = path.join(root, "machine.json");
writeFileSync(machineFile, JSON.stringify(json));

const serving = await startServe(machineFile);
const browser = await chromium.launch({
  executablePath: browserPath,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(serving.url);
  await page.getByRole("navigation").getByRole("link").filter({ hasText: /^(Анализатор|Analyzer)/ }).first().click();
  await page.getByTestId("live-card").first().waitFor();
  await page.waitForTimeout(3000); // let the first requests and the first verdict settle
  const { page: pids, ui: uiPids } = await rendererPids(browser);

  // (a) Idle on the live tab for SECONDS, with no DevTools domain on: the Performance domain's
  // metrics collection alone costs the renderer about half a percent of a core.
  const r0 = pids.reduce((s, p) => s + cpuSeconds(p), 0);
  const u0 = uiPids.reduce((s, p) => s + cpuSeconds(p), 0);
  const s0 = cpuSeconds(serving.child.pid);
  const wall0 = performance.now();
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const wall = (performance.now() - wall0) / 1000;
  const renderer = pids.reduce((s, p) => s + cpuSeconds(p), 0) - r0;
  const browserUi = uiPids.reduce((s, p) => s + cpuSeconds(p), 0) - u0;
  const serve = cpuSeconds(serving.child.pid) - s0;
  const pct = (x, over = wall) => ((100 * x) / over).toFixed(2);
  console.log(`live tab, ${wall.toFixed(1)} s: renderer ${pct(renderer)} %, serve ${pct(serve)} %, together ${pct(renderer + serve)} % of one core`);
  console.log(`  (not counted: Chromium's own browser-UI renderer ${pct(browserUi)} %; all renderers with serve ${pct(renderer + browserUi + serve)} %)`);

  // Then a shorter span with the metrics domain on, for what the main thread does.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const metric = async (name) => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === name)?.value ?? 0;
  const task0 = await metric("TaskDuration");
  const layout0 = await metric("LayoutCount");
  const style0 = await metric("RecalcStyleCount");
  const span0 = performance.now();
  await new Promise((r) => setTimeout(r, Math.max(10, SECONDS / 4) * 1000));
  const span = (performance.now() - span0) / 1000;
  const task = (await metric("TaskDuration")) - task0;
  const layouts = (await metric("LayoutCount")) - layout0;
  const styles = (await metric("RecalcStyleCount")) - style0;
  await cdp.send("Performance.disable");
  console.log(`  then ${span.toFixed(1)} s with the metrics domain on: main-thread tasks ${pct(task, span)} %, layouts ${(layouts / span).toFixed(2)}/s, style recalculations ${(styles / span).toFixed(2)}/s`);

  // (b) Open the 50,000-frame session: from the click to the frame that paints the chart, and to the whole detail painted.
  await page.getByRole("tab").nth(1).click();
  const row = page.locator('[data-testid="session-row"][data-session-id="bench-50k"]');
  await row.waitFor();
  const runs = [];
  // Wall times on a shared machine follow its load; the CPU seconds each side spent do not.
  const cpu = [];
  for (let i = 0; i < 5; i++) {
    const rc = pids.reduce((s, p) => s + cpuSeconds(p), 0);
    const sc = cpuSeconds(serving.child.pid);
    const ms = await page.evaluate(
      (stutters) =>
        new Promise((resolve) => {
          const button = document.querySelector('[data-session-id="bench-50k"] button');
          const chart = () => document.querySelector('[data-testid="frame-chart"] svg path');
          // The whole detail: every stutter in the moments list and on the timeline, and the plan.
          const whole = () =>
            document.querySelectorAll('[data-testid="stutter-moments"] li').length === stutters &&
            document.querySelectorAll('[data-testid="stutter-marker"]').length === stutters &&
            document.querySelector('[data-testid="action-plan"]');
          performance.clearResourceTimings();
          const out = {};
          const t0 = performance.now();
          const finish = () => {
            if (out.chart === undefined || out.whole === undefined || out.twoFrames === undefined) return;
            const answer = performance.getEntriesByType("resource").find((e) => e.name.includes("/ipc/load_session"));
            const end = answer ? answer.responseEnd - t0 : NaN;
            resolve({ ...out, answer: end, page: out.chart - end });
          };
          // A frame's callbacks run before its style, layout and paint, and a message posted from
          // one is handled once that frame's rendering is done: so the first frame whose callback
          // finds the chart's line in the page paints it, and the message marks that paint.
          // (This loop's callback was asked for a frame earlier than any the page asks for in
          // the same frame, so its message goes ahead of the page's own follow-up work.)
          const painted = (key) => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => {
              out[key] = performance.now() - t0;
              finish();
            };
            channel.port2.postMessage(0);
          };
          let seenChart = false;
          let seenWhole = false;
          const frame = () => {
            if (!seenChart && chart()) {
              seenChart = true;
              painted("chart");
            }
            if (!seenWhole && whole()) {
              seenWhole = true;
              painted("whole");
            }
            if (!seenWhole) requestAnimationFrame(frame);
          };
          requestAnimationFrame(frame);
          // The older measure, kept beside it: two frames after the line is put in the page,
          // which also counts whatever the page runs between those frames.
          const watch = new MutationObserver(() => {
            if (!chart()) return;
            watch.disconnect();
            requestAnimationFrame(() =>
              requestAnimationFrame(() => {
                out.twoFrames = performance.now() - t0;
                finish();
              }),
            );
          });
          watch.observe(document.body, { childList: true, subtree: true });
          button.click();
        }),
      STUTTERS,
    );
    runs.push(ms);
    cpu.push({ renderer: pids.reduce((s, p) => s + cpuSeconds(p), 0) - rc, serve: cpuSeconds(serving.child.pid) - sc });
    await page.getByTestId("session-detail").getByRole("button").first().click(); // back to the list
    await row.waitFor();
  }
  const med = (k) => runs.map((r) => r[k]).sort((a, b) => a - b);
  for (const [k, what] of [
    ["chart", "click to chart drawn (its frame painted)"],
    ["answer", "click to the answer received"],
    ["page", "answer received to chart drawn"],
    ["whole", "click to the whole detail drawn (every moment and marker painted)"],
    ["twoFrames", "click to two frames after the chart's line (the older measure)"],
  ]) {
    const v = med(k);
    console.log(`50,000-frame session, ${what}: median ${v[2].toFixed(0)} ms, min ${v[0].toFixed(0)} ms, max ${v[4].toFixed(0)} ms (5 runs)`);
  }
  for (const k of ["renderer", "serve"]) {
    const v = cpu.map((c) => c[k] * 1000).sort((a, b) => a - b);
    console.log(`50,000-frame session, CPU time of ${k} per run: median ${v[2].toFixed(0)} ms, min ${v[0].toFixed(0)} ms, max ${v[4].toFixed(0)} ms`);
  }
} finally {
  await browser.close();
  serving.child.removeAllListeners("exit");
  serving.child.kill("SIGTERM");
  rmSync(root, { recursive: true, force: true });
}
