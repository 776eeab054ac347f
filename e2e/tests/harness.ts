// Shared by the suites: a Steam install in a temporary folder, the simulated machine that points
// at it, the real binary's serve mode, and a local update server.
import { test as base, expect, type Page } from "@playwright/test";
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "..", "..");
export const artifacts = path.join(repoRoot, "e2e", "artifacts");
/** The program's version, from its one source (the project line of CMakeLists.txt). */
export const APP_VERSION = /project\(halvex\s+VERSION\s+(\d+\.\d+\.\d+)/.exec(
  readFileSync(path.join(repoRoot, "CMakeLists.txt"), "utf8"),
)![1];

/** The program under test: the build whose update origin is this suite's update server. */
export const halvexBinary = process.env.HALVEX_BINARY ?? path.join(repoRoot, "build", "dev", "halvex_e2e");
/** Must match the update origin baked into that build (HALVEX_E2E_UPDATE_ORIGIN in CMake). */
export const updateOrigin = process.env.HALVEX_E2E_UPDATE_ORIGIN ?? "http://127.0.0.1:47615";

export const STEAM_ID = "123456789";
export const BACKUP_NAME = "autoexec_1700000000.cfg";
export const BACKUP_TEXT = "// restored from the backup\nsensitivity 2.1\n";

export interface SteamFixture {
  root: string;
  steam: string;
  game: string;
  cfg: string;
  userdataCfg: string;
  localconfig: string;
  appdata: string;
  backups: string;
  machineFile: string;
}

function write(file: string, text: string) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, text);
}

/** Steam with CS2 installed, one player profile with launch options, and one autoexec backup. */
export function makeSteamFixture(): SteamFixture {
  const root = mkdtempSync(path.join(tmpdir(), "halvex-e2e-"));
  const steam = path.join(root, "Steam");
  const game = path.join(steam, "steamapps", "common", "Counter-Strike Global Offensive");
  const cfg = path.join(game, "game", "csgo", "cfg");
  const userdataCfg = path.join(steam, "userdata", STEAM_ID, "730", "local", "cfg");
  const localconfig = path.join(steam, "userdata", STEAM_ID, "config", "localconfig.vdf");
  const appdata = path.join(root, "appdata");
  const backups = path.join(appdata, "Korvane", "backups");

  write(path.join(game, "game", "bin", "win64", "cs2.exe"), "");
  write(path.join(cfg, "config.cfg"), 'sensitivity "1.5"\nbind "mouse1" "+attack"\n');
  write(path.join(cfg, "autoexec.cfg"), "// current autoexec\nsensitivity 1.5\n");
  write(path.join(userdataCfg, "cs2_user_convars_0_slot0.vcfg"), '"config"\n{\n\t"convars"\n\t{\n\t\t"cl_crosshairsize"\t\t"3"\n\t}\n}\n');
  write(path.join(userdataCfg, "cs2_video.txt"), '"video.cfg"\n{\n\t"setting.defaultres"\t\t"1920"\n\t"setting.defaultresheight"\t\t"1080"\n}\n');
  write(
    localconfig,
    [
      '"UserLocalConfigStore"',
      "{",
      '\t"Software"',
      "\t{",
      '\t\t"Valve"',
      "\t\t{",
      '\t\t\t"Steam"',
      "\t\t\t{",
      '\t\t\t\t"apps"',
      "\t\t\t\t{",
      '\t\t\t\t\t"730"',
      "\t\t\t\t\t{",
      '\t\t\t\t\t\t"LaunchOptions"\t\t"-novid -high"',
      "\t\t\t\t\t}",
      "\t\t\t\t}",
      "\t\t\t}",
      "\t\t}",
      "\t}",
      "}",
      "",
    ].join("\n"),
  );
  write(path.join(backups, BACKUP_NAME), BACKUP_TEXT);

  const machine = {
    env: { APPDATA: appdata, HOME: root },
    registry: { "HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam": { InstallPath: { REG_SZ: steam } } },
  };
  const machineFile = path.join(root, "machine.json");
  write(machineFile, JSON.stringify(machine, null, 2));
  return { root, steam, game, cfg, userdataCfg, localconfig, appdata, backups, machineFile };
}

export interface Serving {
  url: string;
  port: number;
  token: string;
  process: ChildProcess;
  stop(): Promise<void>;
}

/**
 * Starts `halvex serve` on PORT (any free port by default) with the simulated machine, or with the
 * platform arguments given instead, and waits for its address line.
 */
export function startServe(machineFile: string, portOrPlatform: number | string[] = 0): Promise<Serving> {
  return new Promise((resolve, reject) => {
    const port = typeof portOrPlatform === "number" ? portOrPlatform : 0;
    const platform = Array.isArray(portOrPlatform) ? portOrPlatform : ["--platform", `sim:${machineFile}`];
    const child = spawn(halvexBinary, ["serve", "--port", String(port), ...platform], {
      stdio: ["ignore", "pipe", "pipe"],
      env: { ...process.env, XDG_DATA_HOME: path.join(path.dirname(machineFile), "xdg-data") },
    });
    let out = "";
    let err = "";
    const timer = setTimeout(() => reject(new Error(`halvex serve did not start: ${err}`)), 15_000);
    child.stderr!.on("data", (d) => (err += d));
    child.on("error", reject);
    child.on("exit", (code) => reject(new Error(`halvex serve exited (${code}): ${err}`)));
    child.stdout!.on("data", (d) => {
      out += d;
      const m = out.match(/^Halvex serving at (http:\/\/127\.0\.0\.1:(\d+)\/#token=([A-Za-z0-9_-]{32,}))\n/);
      if (!m) return;
      clearTimeout(timer);
      resolve({
        url: m[1],
        port: Number(m[2]),
        token: m[3],
        process: child,
        stop: () =>
          new Promise<void>((done) => {
            if (child.exitCode !== null) return done();
            child.removeAllListeners("exit");
            child.once("exit", () => done());
            child.kill("SIGTERM");
          }),
      });
    });
  });
}

export interface ManifestServer {
  /** Query strings of the manifest requests seen so far. */
  requests: URLSearchParams[];
  /** Paths of the other files asked for under /downloads/ (the installer). */
  downloads: string[];
  close(): Promise<void>;
}

/** Serves one manifest at /downloads/latest.json on the update origin. */
export function startUpdateServer(manifest: unknown | string): Promise<ManifestServer> {
  const origin = new URL(updateOrigin);
  const requests: URLSearchParams[] = [];
  const downloads: string[] = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? "/", updateOrigin);
    const headers = { "Access-Control-Allow-Origin": "*", "Cache-Control": "no-store" };
    if (url.pathname !== "/downloads/latest.json") {
      if (url.pathname.startsWith("/downloads/")) downloads.push(url.pathname);
      res.writeHead(200, { ...headers, "Content-Type": "text/plain" }).end("installer");
      return;
    }
    requests.push(url.searchParams);
    const body = typeof manifest === "string" ? manifest : JSON.stringify(manifest);
    res.writeHead(200, { ...headers, "Content-Type": "application/json" }).end(body);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(Number(origin.port), origin.hostname, () =>
      resolve({
        requests,
        downloads,
        close: () =>
          new Promise<void>((done) => {
            server.closeAllConnections();
            server.close(() => done());
          }),
      }),
    );
  });
}

/** Collects the commands the page sends, with their arguments and answers, in order. */
export interface CommandLog {
  calls: { command: string; args: Record<string, unknown>; answer: unknown }[];
  names(): string[];
}

export function watchCommands(page: Page): CommandLog {
  const log: CommandLog = { calls: [], names: () => log.calls.map((c) => c.command) };
  page.on("response", async (res) => {
    const url = new URL(res.url());
    if (!url.pathname.startsWith("/ipc/")) return;
    const req = res.request();
    let answer: unknown = null;
    try {
      answer = await res.json();
    } catch {
      answer = null;
    }
    log.calls.push({
      command: decodeURIComponent(url.pathname.slice(5)),
      args: JSON.parse(req.postData() ?? "{}"),
      answer,
    });
  });
  return log;
}

interface Fixtures {
  steam: SteamFixture;
  serving: Serving;
  /** The page, opened at the server's address (token in the fragment). */
  app: Page;
}

export const test = base.extend<Fixtures>({
  steam: async ({}, use) => {
    const f = makeSteamFixture();
    await use(f);
    rmSync(f.root, { recursive: true, force: true });
  },
  serving: async ({ steam }, use) => {
    const s = await startServe(steam.machineFile);
    await use(s);
    await s.stop();
  },
  app: async ({ page, serving }, use) => {
    await page.goto(serving.url);
    await use(page);
  },
});

export { expect };

/** The navigation items: path, English and Russian label. */
export const NAV = [
  { path: "/", en: "Dashboard", ru: "Обзор" },
  { path: "/constructor", en: "Constructor", ru: "Конструктор" },
  { path: "/binds", en: "Binds", ru: "Бинды" },
  { path: "/pros", en: "Pro Players", ru: "Про-игроки" },
  { path: "/analyzer", en: "Analyzer", ru: "Анализатор" },
  { path: "/hardware", en: "Hardware", ru: "Железо" },
  { path: "/optimizer", en: "Optimizer", ru: "Оптимизация" },
  { path: "/settings", en: "Settings", ru: "Настройки" },
] as const;

/** The current route of the page (hash routing: "#/settings" → "/settings"). */
export function routeOf(page: Page): string {
  const u = new URL(page.url());
  const hash = u.hash.replace(/^#/, "");
  return hash.startsWith("/") ? hash.split("?")[0] : u.pathname;
}

export function navLink(page: Page, label: string) {
  return page.getByRole("navigation").getByRole("link", { name: label, exact: false }).first();
}

export async function openRoute(page: Page, route: string) {
  const item = NAV.find((n) => n.path === route)!;
  const link = page.getByRole("navigation").getByRole("link").filter({ hasText: new RegExp(`^(${item.ru}|${item.en})`) });
  await link.first().click();
  await expect.poll(() => routeOf(page)).toBe(route);
}
