// @vitest-environment jsdom
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { api, setTransportForTests } from "./client";
import type { Transport } from "./transport";

// The back end's own list of command names, so that a misspelt name fails here rather than
// as "Command … not found" at run time.
function backendCommandNames(): string[] {
  const source = readFileSync(resolve(process.cwd(), "../src/commands/registry.cpp"), "utf8");
  const table = /kCommandOrder = \{([\s\S]*?)\};/.exec(source)![1];
  return [...table.matchAll(/"([a-z0-9_]+)"/g)].map((m) => m[1]);
}

describe("command client", () => {
  const calls: [string, Record<string, unknown>][] = [];
  setTransportForTests({
    kind: "sample",
    invoke: async (command, args) => {
      calls.push([command, args]);
      return null;
    },
  } as Transport);

  it("has one function per back-end command, with the back end's names", async () => {
    calls.length = 0;
    for (const fn of Object.values(api)) await (fn as (...a: unknown[]) => Promise<unknown>)("a", "b", "c");
    const names = backendCommandNames();
    expect(names).toHaveLength(46);
    expect(new Set(calls.map(([c]) => c))).toEqual(new Set(names));
    expect(calls).toHaveLength(46);
  });

  it.each([
    ["detect_cs2", { overridePath: null }, () => api.detectCs2()],
    ["detect_cs2", { overridePath: "D:\\Games\\CS2" }, () => api.detectCs2("D:\\Games\\CS2")],
    ["read_current_config", { cfgPath: null, userdataCfgPath: null }, () => api.readCurrentConfig(null, null)],
    ["restore_backup", { backupPath: "b", cfgPath: "c" }, () => api.restoreBackup("b", "c")],
    ["set_cs2_launch_options", { steamPath: "S", steamId: "1", options: "-novid" }, () => api.setCsLaunchOptions("S", "1", "-novid")],
    ["load_session", { sessionId: "id", form: "columns" }, () => api.loadSession("id")],
    ["get_system_info", {}, () => api.getSystemInfo()],
  ] as const)("sends %s with %j", async (command, args, fn) => {
    calls.length = 0;
    await fn();
    expect(calls[0][0]).toBe(command);
    expect(JSON.stringify(calls[0][1])).toBe(JSON.stringify(args));
  });
});
