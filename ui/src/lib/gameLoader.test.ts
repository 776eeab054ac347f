import { describe, expect, it, vi } from "vitest";
import { initialGameState, type GameState } from "./gameState";
import { createGameLoader, type LoaderDeps } from "./gameLoader";
import type { Cs2Config, Cs2Detection } from "./types";

const detection: Cs2Detection = {
  found: true,
  install_path: "G",
  cfg_path: "G/cfg",
  userdata_cfg_path: "S/userdata/1/730/local/cfg",
  steam_id: "1",
  steam_profiles: [
    { steam_id: "1", userdata_cfg_path: "S/userdata/1/730/local/cfg", last_modified_unix: 2 },
    { steam_id: "2", userdata_cfg_path: "S/userdata/2/730/local/cfg", last_modified_unix: 1 },
  ],
};
const config = { raw: { sensitivity: "1" }, binds: {} } as unknown as Cs2Config;

function rig(over: Partial<LoaderDeps> = {}) {
  let state: GameState = { ...initialGameState };
  const log: string[] = [];
  let emit: () => void = () => undefined;
  const deps: LoaderDeps = {
    detectCs2: vi.fn(async () => (log.push("detect"), detection)),
    readCurrentConfig: vi.fn(async (a, b) => (log.push(`read ${a} ${b}`), config)),
    startCs2Watcher: vi.fn(async (a, b) => log.push(`start ${a} ${b}`)),
    stopCs2Watcher: vi.fn(async () => log.push("stop")),
    onConfigChanged: (h) => ((emit = h), () => log.push("unsubscribe")),
    getState: () => state,
    setState: (p) => void (state = { ...state, ...p }),
    waitForEditors: async () => void log.push("wait editors"),
    importIntoEditors: () => void log.push("import"),
    sleep: vi.fn(async () => undefined),
    ...over,
  };
  return { deps, log, loader: createGameLoader(deps), state: () => state, emit: () => emit() };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("game loader", () => {
  it("auto-load waits in 250 ms steps while a page's detection runs, then runs its own once", async () => {
    const r = rig();
    r.deps.setState({ gameLoading: true });
    let waits = 0;
    r.deps.sleep = vi.fn(async (ms: number) => {
      expect(ms).toBe(250);
      if (++waits === 3) r.deps.setState({ gameLoading: false });
    });
    await r.loader.autoLoad();
    await r.loader.autoLoad();
    expect(waits).toBe(3);
    expect(r.log).toEqual(["detect", "read G/cfg S/userdata/1/730/local/cfg", "wait editors", "import", "start G/cfg S/userdata/1/730/local/cfg"]);
    expect(r.state()).toMatchObject({ detection, config, gameLoading: false, gameError: null });
  });

  it("keeps the error text and clears the loading mark when detection fails", async () => {
    const r = rig({ detectCs2: vi.fn(() => Promise.reject(new Error("cs2.exe не найден в указанной папке: X"))) });
    await r.loader.detect("X");
    expect(r.state()).toMatchObject({ gameLoading: false, gameError: "cs2.exe не найден в указанной папке: X" });
    expect(r.log).toEqual([]);
  });

  it("a page detects when nothing is known, follows config changes, and stops the watcher on leaving", async () => {
    const r = rig();
    const unmount = r.loader.mountPage();
    await flush();
    expect(r.log).toEqual(["detect", "read G/cfg S/userdata/1/730/local/cfg", "start G/cfg S/userdata/1/730/local/cfg"]);
    r.log.length = 0;
    r.emit();
    await flush();
    expect(r.log).toEqual(["read G/cfg S/userdata/1/730/local/cfg"]);
    unmount();
    await flush();
    expect(r.log).toEqual(["read G/cfg S/userdata/1/730/local/cfg", "unsubscribe", "stop"]);

    // The next page restarts the watcher after the previous page's stop, in that order.
    r.log.length = 0;
    r.loader.mountPage();
    await flush();
    expect(r.log).toEqual(["start G/cfg S/userdata/1/730/local/cfg"]);
  });

  it("switching profile reads the new folder and restarts the watcher on it", async () => {
    const r = rig();
    await r.loader.detect();
    r.log.length = 0;
    await r.loader.selectProfile(detection.steam_profiles[1]);
    expect(r.state().detection).toMatchObject({ steam_id: "2", userdata_cfg_path: "S/userdata/2/730/local/cfg", cfg_path: "G/cfg" });
    expect(r.log).toEqual(["read G/cfg S/userdata/2/730/local/cfg", "stop", "start G/cfg S/userdata/2/730/local/cfg"]);
  });
});
