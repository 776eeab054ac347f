// The real desktop window under Xvfb: the page loads from the embedded files, one command goes
// through the bridge, local storage survives a restart, and a screenshot is kept.
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { STEAM_ID, artifacts, expect, halvexBinary, makeSteamFixture, test } from "./harness";

const haveXvfb = spawnSync("sh", ["-c", "command -v xvfb-run && command -v dbus-run-session"]).status === 0;

function smoke(machineFile: string, outDir: string, dataHome: string) {
  rmSync(outDir, { recursive: true, force: true });
  const run = spawnSync(
    "xvfb-run",
    ["-a", "-s", "-screen 0 1400x900x24", "dbus-run-session", "--", halvexBinary, "--platform", `sim:${machineFile}`],
    {
      encoding: "utf8",
      timeout: 120_000,
      env: {
        ...process.env,
        HALVEX_SMOKE_DIR: outDir,
        XDG_DATA_HOME: dataHome,
        XDG_CACHE_HOME: path.join(dataHome, "cache"),
        GTK_A11Y: "none",
        NO_AT_BRIDGE: "1",
      },
    },
  );
  const resultFile = path.join(outDir, "smoke-result.json");
  const result = existsSync(resultFile) ? JSON.parse(readFileSync(resultFile, "utf8")) : null;
  return { status: run.status, stderr: run.stderr, result };
}

test("the desktop window answers a command through the bridge and keeps local storage", async () => {
  test.skip(!haveXvfb, "xvfb-run and dbus-run-session are needed for the desktop window");
  test.setTimeout(300_000);
  const steam = makeSteamFixture();
  try {
    const out = path.join(steam.root, "smoke");
    const data = path.join(steam.root, "xdg");
    const first = smoke(steam.machineFile, out, data);
    expect(first.status, first.stderr).toBe(0);
    expect(first.result.detect_cs2).toMatchObject({ found: true, cfg_path: steam.cfg, steam_id: STEAM_ID });
    expect(first.result.page.title).toBe("Halvex");
    expect(first.result.page.inline_script_ran).toBe(false);
    expect(first.result.page.refused).toEqual({
      unknown_command: "Command no_such_command not found",
      script_url: "only http, https and file addresses can be opened",
    });
    // 1200 × 800, centred on the 1400 × 900 screen.
    expect(first.result.window).toEqual({ x: 100, y: 50, width: 1200, height: 800, screen_width: 1400, screen_height: 900 });

    const png = readFileSync(path.join(out, "desktop.png"));
    expect(png.subarray(1, 4).toString()).toBe("PNG");
    expect(png.length).toBeGreaterThan(10_000);
    mkdirSync(artifacts, { recursive: true });
    copyFileSync(path.join(out, "desktop.png"), path.join(artifacts, "desktop.png"));

    const second = smoke(steam.machineFile, out, data);
    expect(second.status, second.stderr).toBe(0);
    expect(second.result.page.earlier_runs).toBe(first.result.page.earlier_runs + 1);
  } finally {
    rmSync(steam.root, { recursive: true, force: true });
  }
});
