// Binds and Pro players figures: the compressed sizes of the two pages' route chunks, and the time
// from a captured key press to the highlighted key on the drawn keyboard in Chromium. Builds the
// interface into a temporary folder, serves it on loopback (sample mode, no back end needed) and
// drives Debian's chromium with playwright-core (from e2e/node_modules).
//
//   node bench/ui/binds-pros-bench.mjs [captures]
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(path.join(root, "e2e", "package.json"));
const { chromium } = require("playwright-core");
const captures = Number(process.argv[2] ?? 100);

const out = mkdtempSync(path.join(tmpdir(), "halvex-ui-bench-"));
try {
  execFileSync("npx", ["vite", "build", "--outDir", out, "--emptyOutDir", "--manifest", "--logLevel", "warn"], {
    cwd: path.join(root, "ui"),
    stdio: "inherit",
  });

  // --- Sizes: each page's own chunk, and what its first visit loads beyond the shell ---
  const gz = (file) => gzipSync(readFileSync(path.join(out, file)), { level: 9 }).length;
  const manifest = JSON.parse(readFileSync(path.join(out, ".vite", "manifest.json"), "utf8"));
  const closure = (key, seen = new Set()) => {
    if (seen.has(key)) return seen;
    seen.add(key);
    for (const i of manifest[key].imports ?? []) closure(i, seen);
    return seen;
  };
  const entryKey = Object.keys(manifest).find((k) => manifest[k].isEntry);
  const shell = closure(entryKey);
  const sizes = {};
  for (const [name, suffix] of [["binds", "pages/binds/BindsPage.tsx"], ["pros", "pages/pros/ProsPage.tsx"]]) {
    const key = Object.keys(manifest).find((k) => k.endsWith(suffix));
    const extra = [...closure(key)].filter((k) => !shell.has(k));
    sizes[name] = {
      own: gz(manifest[key].file),
      firstVisit: extra.reduce((sum, k) => sum + gz(manifest[k].file), 0),
      chunks: extra.map((k) => `${manifest[k].file} ${gz(manifest[k].file)}`),
    };
  }

  // --- Key capture → highlighted key ---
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
  const browser = await chromium.launch({
    executablePath: process.env.HALVEX_CHROMIUM ?? "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
  });
  let timings;
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await page.goto(`http://127.0.0.1:${server.address().port}/#/binds`);
    await page.locator('[data-key="W"]').waitFor();
    timings = await page.evaluate(async (n) => {
      const codes = ["KeyW", "KeyA", "ShiftRight", "Numpad5", "F7", "Digit3", "Space", "KeyP"];
      const names = ["W", "A", "RSHIFT", "KP_5", "F7", "3", "SPACE", "P"];
      const capture = [...document.querySelectorAll("button")].find((b) => b.textContent.startsWith("⌨"));
      const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
      const commit = [];
      const painted = [];
      for (let i = 0; i < n; i++) {
        capture.click();
        await frame();
        const target = document.querySelector(`[data-key="${names[i % names.length]}"]`);
        const committed = new Promise((resolve) => {
          const obs = new MutationObserver(() => {
            if (target.getAttribute("aria-pressed") === "true") {
              obs.disconnect();
              resolve(performance.now());
            }
          });
          obs.observe(target, { attributes: true, attributeFilter: ["aria-pressed"] });
        });
        const t0 = performance.now();
        window.dispatchEvent(new KeyboardEvent("keydown", { code: codes[i % codes.length], bubbles: true, cancelable: true }));
        const t1 = await committed;
        const t2 = await frame();
        commit.push(t1 - t0);
        painted.push(t2 - t0);
      }
      const stats = (xs) => {
        const s = [...xs].sort((a, b) => a - b);
        const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
        return { median: q(0.5), p95: q(0.95), max: s[s.length - 1] };
      };
      return { commit: stats(commit), nextFrame: stats(painted) };
    }, captures);
  } finally {
    await browser.close();
    server.close();
  }

  const ms = (x) => `${x.toFixed(2)} ms`;
  console.log(`binds page chunk: ${sizes.binds.own} B gzip; first visit beyond the shell: ${sizes.binds.firstVisit} B gzip`);
  console.log(`  ${sizes.binds.chunks.join("\n  ")}`);
  console.log(`pros page chunk: ${sizes.pros.own} B gzip; first visit beyond the shell: ${sizes.pros.firstVisit} B gzip`);
  console.log(`  ${sizes.pros.chunks.join("\n  ")}`);
  console.log(`key capture → aria-pressed on the key (React commit), ${captures} captures: median ${ms(timings.commit.median)}, p95 ${ms(timings.commit.p95)}, max ${ms(timings.commit.max)}`);
  console.log(`key capture → next animation frame (highlight painted): median ${ms(timings.nextFrame.median)}, p95 ${ms(timings.nextFrame.p95)}, max ${ms(timings.nextFrame.max)}`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
