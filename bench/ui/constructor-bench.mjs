// Constructor page figures: the compressed size of its route chunk and of the whole app's
// JavaScript, and the time one slider step takes to re-render the crosshair preview in
// Chromium. Builds the interface into a temporary folder, serves it on loopback and drives
// Debian's chromium with playwright-core (from e2e/node_modules).
//
//   node bench/ui/constructor-bench.mjs [steps]
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(path.join(root, "e2e", "package.json"));
const { chromium } = require("playwright-core");
const steps = Number(process.argv[2] ?? 200);

const out = mkdtempSync(path.join(tmpdir(), "halvex-ui-bench-"));
try {
  execFileSync("npx", ["vite", "build", "--outDir", out, "--emptyOutDir", "--manifest", "--logLevel", "warn"], {
    cwd: path.join(root, "ui"),
    stdio: "inherit",
  });

  // --- Sizes ---
  const gz = (file) => gzipSync(readFileSync(path.join(out, file)), { level: 9 }).length;
  const manifest = JSON.parse(readFileSync(path.join(out, ".vite", "manifest.json"), "utf8"));
  const entry = Object.values(manifest).find((c) => c.isEntry);
  const closure = (key, seen = new Set()) => {
    if (seen.has(key)) return seen;
    seen.add(key);
    for (const i of manifest[key].imports ?? []) closure(i, seen);
    return seen;
  };
  const entryKey = Object.keys(manifest).find((k) => manifest[k] === entry);
  const shellChunks = closure(entryKey);
  const pageKey = Object.keys(manifest).find((k) => k.endsWith("pages/constructor/ConstructorPage.tsx"));
  const pageChunks = [...closure(pageKey)].filter((k) => !shellChunks.has(k));
  const pageOwn = gz(manifest[pageKey].file);
  const pageFirstVisit = pageChunks.reduce((sum, k) => sum + gz(manifest[k].file), 0);
  const allJs = readdirSync(path.join(out, "assets")).filter((f) => f.endsWith(".js"));
  const appJs = allJs.reduce((sum, f) => sum + gz(path.join("assets", f)), 0);
  const shellJs = [...shellChunks].reduce((sum, k) => sum + gz(manifest[k].file), 0);
  const rawPage = statSync(path.join(out, manifest[pageKey].file)).size;

  // --- Render time per slider step ---
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const file = path.join(out, url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname));
    if (!file.startsWith(out)) return res.writeHead(403).end();
    try {
      const body = readFileSync(file);
      const type = file.endsWith(".js") ? "text/javascript" : file.endsWith(".css") ? "text/css" : file.endsWith(".html") ? "text/html" : "application/octet-stream";
      res.writeHead(200, { "Content-Type": type }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const port = server.address().port;
  const browser = await chromium.launch({
    executablePath: process.env.HALVEX_CHROMIUM ?? "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
  });
  let timings;
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await page.goto(`http://127.0.0.1:${port}/#/constructor`);
    await page.getByTestId("crosshair-preview").waitFor();
    if (process.env.BENCH_SCREENSHOT) await page.screenshot({ path: process.env.BENCH_SCREENSHOT });
    // Main-thread CPU time (not wall time) over the whole run: on a shared, loaded machine the
    // wall-clock figures include the time the renderer waited for a core.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    const threadTime = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "ThreadTime").value;
    const cpu0 = await threadTime();
    timings = await page.evaluate(async (n) => {
      const thumb = document.querySelector('[role="slider"][aria-label="Размер"], [role="slider"][aria-label="Size"]');
      const canvas = document.querySelector('[data-testid="crosshair-preview"]');
      const update = [];
      const draw = [];
      for (let i = 0; i < n; i++) {
        // Up and down within the range (2 → 7 → 2), one step per key press, as a drag would.
        const key = Math.floor(i / 10) % 2 === 0 ? "ArrowRight" : "ArrowLeft";
        // The update reaches the canvas a microtask or so after the event (React flushes the
        // store change, then the layout effect draws); a MutationObserver on the render
        // counter marks the moment the new picture has been drawn.
        const drawn = new Promise((resolve) => {
          const obs = new MutationObserver(() => {
            obs.disconnect();
            resolve(performance.now());
          });
          obs.observe(canvas, { attributes: true, attributeFilter: ["data-renders"] });
          setTimeout(() => {
            obs.disconnect();
            resolve(null);
          }, 200);
        });
        const t0 = performance.now();
        thumb.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
        const t1 = await drawn;
        if (t1 !== null) {
          update.push(t1 - t0);
          draw.push(Number(canvas.dataset.renderMs));
        }
        await new Promise((r) => requestAnimationFrame(() => r()));
      }
      return { update, draw };
    }, steps);
    timings.cpuPerRender = ((await threadTime()) - cpu0) * 1000 / Math.max(1, timings.update.length);
  } finally {
    await browser.close();
    server.close();
  }

  const stats = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
    return { median: q(0.5), p95: q(0.95), max: s[s.length - 1] };
  };
  const kb = (n) => (n / 1024).toFixed(1) + " KB";
  const ms = (n) => n.toFixed(2) + " ms";
  const u = stats(timings.update);
  const d = stats(timings.draw);
  console.log(`constructor route chunk (own file)        ${kb(pageOwn)} gzip (${kb(rawPage)} raw)`);
  console.log(`constructor first visit (chunks not in shell) ${kb(pageFirstVisit)} gzip in ${pageChunks.length} files`);
  console.log(`shell (entry and its static imports)      ${kb(shellJs)} gzip`);
  console.log(`whole app JS (${allJs.length} files)              ${kb(appJs)} gzip`);
  console.log(`slider step → store, React, canvas (${timings.update.length} renders): median ${ms(u.median)}, p95 ${ms(u.p95)}, max ${ms(u.max)}`);
  console.log(`main-thread CPU per slider step (whole page, all work incl. frames): ${ms(timings.cpuPerRender)}`);
  console.log(`canvas draw alone: median ${ms(d.median)}, p95 ${ms(d.p95)}, max ${ms(d.max)}`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
