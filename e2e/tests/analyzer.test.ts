// The Analyzer against the real back end on a moving simulated machine: the system figures and
// the GPU tool's answers change from one sample to the next, and some samples stall the
// sampler, which the recorder sees as stutters.
import { existsSync, readdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import type { Page } from "@playwright/test";
import { artifacts, expect, openRoute, startServe, test, watchCommands, type Serving, type SteamFixture } from "./harness";
import { lookOnEveryLoad, seriousViolations, type Look } from "./look";

const GIB = 1024 ** 3;
const cpus = Array.from({ length: 8 }, () => ({ brand: "Intel(R) Core(TM) i5-12400F", mhz: 4400 }));
const sample = (cpu: number, ramUsedGib: number, extra: Record<string, unknown> = {}) => ({
  cpus,
  physical_cores: 6,
  cpu_usage_percent: cpu,
  memory: { total_bytes: 16 * GIB, available_bytes: (16 - ramUsedGib) * GIB },
  processes: [
    { pid: 100, name: "cs2.exe", cpu_percent: cpu * 6, rss_bytes: 3 * GIB },
    { pid: 200, name: "chrome.exe", cpu_percent: 64, rss_bytes: 900 * 1024 * 1024 },
    { pid: 300, name: "explorer.exe", cpu_percent: 2, rss_bytes: 120 * 1024 * 1024 },
  ],
  ...extra,
});

// Calm samples first (the recording starts among them), then three planted events: a CPU spike
// that stalls the sampler, memory nearly full, and a stall with ordinary figures (OS jitter).
const STALL_MS = 4000;
const SYSTEM = [
  sample(22, 8), sample(35, 8), sample(28, 8.2), sample(41, 8.1), sample(30, 8), sample(26, 8.3), sample(33, 8),
  sample(96, 8.4, { stall_ms: STALL_MS }),
  sample(31, 8), sample(29, 8),
  sample(34, 15), // 93.75 % of memory in use
  sample(30, 8), sample(27, 8),
  sample(50, 8.2, { stall_ms: STALL_MS }),
  sample(25, 8), sample(24, 8), sample(23, 8),
];
const GPU = ["62, 58, 5200, 12282", "71, 60, 5300, 12282", "55, 59, 5100, 12282", "78, 61, 5400, 12282", "66, 60, 5250, 12282"].map(
  (line) => `${line}\n`,
);

function movingMachine(steam: SteamFixture) {
  return {
    env: { APPDATA: steam.appdata, HOME: steam.root },
    registry: { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam": { InstallPath: { REG_SZ: steam.steam } } },
    programs: { "nvidia-smi": [{ args: null, exit: 0, stdout: GPU, stderr: "" }] },
    system: SYSTEM,
  };
}

let serving: Serving | null = null;
test.afterEach(async () => {
  await serving?.stop();
  serving = null;
});

async function openAnalyzer(page: Page, steam: SteamFixture, look?: Look) {
  const file = path.join(steam.root, "moving-machine.json");
  writeFileSync(file, JSON.stringify(movingMachine(steam), null, 2));
  serving = await startServe(file);
  if (look) await lookOnEveryLoad(page, look);
  const log = watchCommands(page);
  await page.goto(serving.url);
  await openRoute(page, "/analyzer");
  return log;
}

const count = (log: ReturnType<typeof watchCommands>, name: string) => log.names().filter((n) => n === name).length;

// The live statistics arrive pushed on the page's own `/live` stream; the browser's network log
// counts them as they arrive. Set up before the page opens.
async function watchLiveSamples(page: Page) {
  const cdp = await page.context().newCDPSession(page);
  let samples = 0;
  cdp.on("Network.eventSourceMessageReceived", (e) => {
    if (e.eventName === "sample") samples++;
  });
  await cdp.send("Network.enable");
  return () => samples;
}

// Cyrillic anywhere in the page's main area: its text, labels and titles.
async function russianIn(page: Page): Promise<string[]> {
  return page.locator("main").evaluate((main) => {
    const found: string[] = [];
    const cyrillic = /[\u0400-\u04ff]/;
    const walker = document.createTreeWalker(main, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) if (cyrillic.test(n.textContent ?? "")) found.push(n.textContent!.trim());
    for (const el of main.querySelectorAll("[aria-label], [title]"))
      for (const attr of ["aria-label", "title"]) {
        const v = el.getAttribute(attr);
        if (v && cyrillic.test(v)) found.push(`${attr}=${v}`);
      }
    return found;
  });
}

test("the live cards follow the moving machine, and leaving the page stops the samples", async ({ page, steam }) => {
  const liveSamples = await watchLiveSamples(page);
  const log = await openAnalyzer(page, steam);
  await expect(page.getByTestId("live-indicator")).toHaveText("В эфире");
  const cards = page.getByTestId("live-card");
  await expect(cards).toHaveCount(4);
  await expect(cards.nth(0).getByTestId("spark-line")).toBeVisible();
  const before = {
    line: await cards.nth(0).getByTestId("spark-line").evaluate((c: HTMLCanvasElement) => c.toDataURL()),
    gpu: await cards.nth(1).getByTestId("live-value").textContent(),
  };
  await page.waitForTimeout(3000);
  const after = {
    line: await cards.nth(0).getByTestId("spark-line").evaluate((c: HTMLCanvasElement) => c.toDataURL()),
    gpu: await cards.nth(1).getByTestId("live-value").textContent(),
  };
  expect(after.line).not.toBe(before.line);
  expect(after.gpu).toMatch(/^\d+%$/);
  expect(liveSamples()).toBeGreaterThanOrEqual(3);
  expect(count(log, "get_realtime_stats")).toBe(0); // pushed, not asked for
  // About one tick in five asks for the verdict, and a loaded machine delays the answer.
  await expect.poll(() => count(log, "analyze_bottleneck"), { timeout: 15_000 }).toBeGreaterThanOrEqual(1);
  await expect(page.getByTestId("verdict")).toBeVisible({ timeout: 15_000 });

  // Processes: the interferer is listed with the catalogue's reason.
  const processes = page.getByTestId("processes");
  await expect(processes).toContainText("chrome.exe");
  await expect(processes).toContainText("GPU-ускорение браузера потребляет VRAM и CPU");
  await expect(processes).toContainText("1 мешают CS2");

  // Requests counted as they are sent, so an answer still on its way when the page is left
  // does not count as a new request.
  const sent: string[] = [];
  page.on("request", (r) => {
    const url = new URL(r.url());
    if (url.pathname.startsWith("/ipc/")) sent.push(decodeURIComponent(url.pathname.slice(5)));
  });
  await openRoute(page, "/settings");
  // The address changes before the next page's chunk has loaded; the Analyzer (and its timers)
  // is gone only once its cards are.
  await expect(page.getByTestId("live-card")).toHaveCount(0);
  const sentBefore = (name: string) => sent.filter((n) => n === name).length;
  const streamed = liveSamples();
  const procs = sentBefore("get_top_processes");
  await page.waitForTimeout(6000); // the span in which a held stream or a running timer would have fired
  expect(liveSamples()).toBe(streamed);
  expect(sentBefore("get_realtime_stats")).toBe(0);
  expect(sentBefore("get_top_processes")).toBe(procs);
});

test("a recording catches the planted stutters; the detail explains them; delete removes the file", async ({ page, steam }) => {
  test.setTimeout(90_000);
  const log = await openAnalyzer(page, steam);
  await page.getByTestId("record-button").click();
  await expect(page.getByTestId("record-button")).toHaveText("Стоп");
  await expect(page.getByTestId("recording-line")).toBeVisible();
  // Record until both stalls have passed (every sample of the list has been taken).
  await expect.poll(() => count(log, "record_frame"), { timeout: 40_000, intervals: [1000] }).toBeGreaterThanOrEqual(SYSTEM.length);
  await page.getByTestId("record-button").click();

  // Stopping switches to the recordings, where the new session is listed.
  const row = page.getByTestId("session-row").first();
  await expect(row).toBeVisible();
  await expect(page.getByTestId("sessions-caption")).toHaveText("1 сохранённая сессия");
  await expect.poll(() => count(log, "stop_recording")).toBe(1);
  const stop = log.calls.find((c) => c.command === "stop_recording")!.answer as { ok: { info: { id: string; frame_count: number; stutter_causes: Record<string, number> } } };
  const info = stop.ok.info;
  expect(info.frame_count).toBe(count(log, "record_frame"));
  expect(info.stutter_causes.cpu_spike).toBe(1);
  expect(info.stutter_causes.pagefile_hit).toBe(1);
  // A loaded machine may add stalls of its own, which are OS jitter too.
  expect(info.stutter_causes.os_jitter).toBeGreaterThanOrEqual(1);
  const file = path.join(steam.appdata, "Korvane", "sessions", `${info.id}.json`);
  expect(existsSync(file)).toBe(true);

  await row.getByRole("button", { name: "Просмотр" }).click();
  const detail = page.getByTestId("session-detail");
  // The view asks for the compact columns form.
  await expect.poll(() => log.calls.find((c) => c.command === "load_session")?.args).toEqual({ sessionId: info.id, form: "columns" });
  await expect(detail.getByTestId("detail-counts")).toHaveText(new RegExp(`^${info.frame_count} кадр(а|ов)? · ${info.stutter_count} фриз(а|ов)?$`));
  await expect(detail.getByTestId("cause-chip")).toHaveCount(3);
  await expect(detail.getByTestId("frame-chart")).toBeVisible();
  await expect.poll(() => detail.getByTestId("spike-dot").count()).toBeGreaterThanOrEqual(2);
  await expect(detail.getByTestId("stutter-marker")).toHaveCount(info.stutter_count);
  const moments = detail.getByTestId("stutter-moments");
  await expect(moments).toContainText("Процессор перегружен — закройте фоновые приложения, снизьте качество теней");
  await expect(moments).toContainText("RAM переполнена — Windows свапает страницы на диск");
  // The plan: cpu_parking_disabled is helped by both the CPU spike and the OS jitter.
  const plan = detail.getByTestId("action-plan").locator("li");
  await expect(plan.first()).toHaveAttribute("data-key", /^(cpu_parking_disabled|superfetch_disabled|game_mode_enabled)$/);
  await expect(plan.first()).toContainText("→ Optimizer");
  await expect(detail.getByTestId("loading-shade")).toHaveCount(0);
  await page.screenshot({ path: path.join(artifacts, "analyzer-session-ru-dark.png"), fullPage: true });

  await detail.getByRole("button", { name: "Назад к списку" }).click();
  await page.getByTestId("session-row").first().getByRole("button", { name: "Удалить" }).click();
  await page.getByRole("alertdialog").getByRole("button", { name: "Удалить" }).click();
  await expect(page.getByTestId("session-row")).toHaveCount(0);
  await expect(page.getByText("Нет записей")).toBeVisible();
  expect(existsSync(file)).toBe(false);
  expect(readdirSync(path.dirname(file)).filter((f) => f.endsWith(".json"))).toEqual([]);
});

test("deep analysis runs on a fresh sample and the process list", async ({ page, steam }) => {
  const log = await openAnalyzer(page, steam);
  await expect(page.getByTestId("processes")).toContainText("chrome.exe");
  await page.getByRole("tab", { name: "Глубокий анализ" }).click();
  await expect(page.getByText("Нажмите «Запустить анализ»")).toBeVisible();
  await page.getByRole("button", { name: "Запустить анализ" }).click();
  await expect(page.getByTestId("deep-result")).toBeVisible();
  // The log takes an answer once its body is read, which may trail the page's own drawing.
  await expect.poll(() => count(log, "deep_analyze")).toBe(1);
  const call = log.calls.find((c) => c.command === "deep_analyze")!;
  expect((call.args.processes as { name: string }[]).map((p) => p.name)).toContain("chrome.exe");
  const score = Number(await page.getByTestId("health-score").textContent());
  expect(score).toBeGreaterThanOrEqual(0);
  expect(score).toBeLessThanOrEqual(100);
  const issue = page.getByTestId("deep-issue").first();
  if (await issue.count()) {
    await issue.getByRole("button").click();
    await expect(issue.getByText("Как исправить")).toBeVisible();
  }
});

test("English: every tab, a recorded session and the deep analysis carry no Russian", async ({ page, steam }) => {
  test.setTimeout(120_000);
  const log = await openAnalyzer(page, steam, { lang: "en", theme: "dark" });
  await expect(page.getByTestId("verdict")).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId("processes")).toContainText("The browser's GPU acceleration uses VRAM and CPU");
  await page.getByTestId("record-button").click();
  await expect.poll(() => count(log, "record_frame"), { timeout: 40_000, intervals: [1000] }).toBeGreaterThanOrEqual(SYSTEM.length);
  expect(await russianIn(page)).toEqual([]);
  await page.getByTestId("record-button").click();

  await page.getByTestId("session-row").first().getByRole("button", { name: "View" }).click();
  const detail = page.getByTestId("session-detail");
  await expect(detail.getByTestId("stutter-moments")).toContainText("The processor is overloaded");
  await expect(detail.getByTestId("loading-shade")).toHaveCount(0);
  expect(await russianIn(page)).toEqual([]);
  await page.screenshot({ path: path.join(artifacts, "analyzer-session-en-dark.png"), fullPage: true });
  await detail.getByRole("button", { name: "Back to the list" }).click();
  expect(await russianIn(page)).toEqual([]);

  await page.getByRole("tab", { name: "Deep analysis" }).click();
  await page.getByRole("button", { name: "Run analysis" }).click();
  await expect(page.getByTestId("deep-result")).toBeVisible();
  const issues = page.getByTestId("deep-issue");
  await expect(issues.first()).toBeVisible();
  for (let i = 0; i < (await issues.count()); i++) await issues.nth(i).getByRole("button").first().click();
  await expect(page.getByTestId("deep-result")).toContainText("Processes competing with CS2 for resources: chrome.exe");
  expect(await russianIn(page)).toEqual([]);
  await page.screenshot({ path: path.join(artifacts, "analyzer-deep-en-dark.png"), fullPage: true });
});

for (const theme of ["dark", "light"] as const) {
  for (const lang of ["ru", "en"] as const) {
    test(`${lang} ${theme}: no serious accessibility violations${lang === "en" ? ", no Russian left" : ""}`, async ({ page, steam }) => {
      test.setTimeout(120_000); // the axe scan of a live page is slow on a loaded machine
      await openAnalyzer(page, steam, { lang, theme });
      // The verdict is asked for only on ticks that land in a five-second window's first second.
      await expect(page.getByTestId("verdict")).toBeVisible({ timeout: 30_000 });
      await expect(page.getByTestId("processes")).toContainText("chrome.exe");
      expect(await seriousViolations(page)).toEqual([]);
      if (lang === "en") expect(await russianIn(page)).toEqual([]);
      await page.screenshot({ path: path.join(artifacts, `analyzer-${lang}-${theme}.png`), fullPage: true });
    });
  }
}

// What spills sideways out of the page's scrolling column at the current width: the column
// itself, or an element wider than the column.
async function overflowIn(page: Page): Promise<string[]> {
  return page.locator("main").evaluate((main) => {
    const found: string[] = [];
    if (main.scrollWidth > main.clientWidth + 1) found.push(`main: ${main.scrollWidth} > ${main.clientWidth}`);
    const right = main.getBoundingClientRect().right;
    for (const el of main.querySelectorAll("*")) {
      const box = el.getBoundingClientRect();
      if (box.width > 0 && box.right > right + 1) found.push(`${el.tagName.toLowerCase()}.${String(el.className).slice(0, 60)}: ${Math.round(box.right)} > ${Math.round(right)}`);
    }
    return found.slice(0, 10);
  });
}

// Figures that broke over more than one line ("0" above "MB/s", "34.6" above "cm").
async function wrappedFigures(page: Page, testId: string): Promise<string[]> {
  return page.getByTestId(testId).evaluateAll((els) =>
    els.filter((el) => el.getBoundingClientRect().height > parseFloat(getComputedStyle(el).lineHeight) * 1.5).map((el) => el.textContent ?? ""),
  );
}

for (const [lang, theme] of [["en", "dark"], ["ru", "light"]] as const) {
  test(`${lang} ${theme} at 1920×1080: the Analyzer and the Dashboard fit the width`, async ({ page, steam }) => {
    test.setTimeout(150_000);
    await page.setViewportSize({ width: 1920, height: 1080 });
    const log = await openAnalyzer(page, steam, { lang, theme });
    await expect(page.getByTestId("verdict")).toBeVisible({ timeout: 30_000 });
    await expect(page.getByTestId("processes")).toContainText("chrome.exe");
    expect(await overflowIn(page)).toEqual([]);
    expect(await wrappedFigures(page, "live-value")).toEqual([]);
    await page.screenshot({ path: path.join(artifacts, `wide-analyzer-live-${lang}-${theme}.png`) });

    await page.getByTestId("record-button").click();
    await expect.poll(() => count(log, "record_frame"), { timeout: 40_000, intervals: [1000] }).toBeGreaterThanOrEqual(SYSTEM.length);
    await page.getByTestId("record-button").click();
    await page.getByTestId("session-row").first().getByRole("button", { name: lang === "en" ? "View" : "Просмотр" }).click();
    const detail = page.getByTestId("session-detail");
    await expect(detail.getByTestId("frame-chart")).toBeVisible();
    await expect(detail.getByTestId("loading-shade")).toHaveCount(0);
    expect(await overflowIn(page)).toEqual([]);
    await page.screenshot({ path: path.join(artifacts, `wide-analyzer-session-${lang}-${theme}.png`) });

    await openRoute(page, "/");
    await expect(page.getByTestId("chips")).toBeVisible();
    await expect(page.getByTestId("mini-value")).toHaveCount(4);
    expect(await overflowIn(page)).toEqual([]);
    expect(await wrappedFigures(page, "mini-value")).toEqual([]);
    await page.screenshot({ path: path.join(artifacts, `wide-dashboard-${lang}-${theme}.png`) });
  });
}
