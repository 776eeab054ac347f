import { describe, expect, it } from "vitest";
import { bindConflicts } from "./binds";
import { buildBindsFile } from "./bindsFile";
import { validateBinds } from "./bindValidation";

describe("binds file", () => {
  it("writes header, aliases, a blank line and sorted, escaped binds", () => {
    const lines = buildBindsFile(
      { W: " +forward ", MOUSE1: "+attack", " ": "ignored", F: 'say  "gg \\ wp"', E: "   ", KP_5: "+use\t;\t+reload" },
      ["  alias \"+a\" \"+b\"  ", "   "],
    );
    expect(lines).toEqual([
      "// Binds - Halvex",
      "// Review this block before writing: it replaces autoexec.cfg through the desktop writer.",
      'alias "+a" "+b"',
      "",
      'bind "f" "say \\"gg \\\\ wp\\""',
      'bind "kp_5" "+use ; +reload"',
      'bind "mouse1" "+attack"',
      'bind "w" "+forward"',
    ]);
  });

  it("keys differing only in case become one bind line", () => {
    expect(buildBindsFile({ mouse1: "+attack", MOUSE1: "+attack2" }, []).filter((l) => l.startsWith("bind"))).toEqual([
      'bind "mouse1" "+attack2"',
    ]);
  });
});

describe("binds validation", () => {
  it("reports in order: per entry, duplicates, alias lines", () => {
    const v = validateBinds(
      { MOUSE1: "+attack", mouse1: "+attack", X: "+attack", Q: "", E: "exec foo", F: "+duck; r_cleardecals", G: "execute" },
      ["alias go exec bar", 'alias "+a" "+jump"', "alias q quit"],
    );
    expect(v.findings).toEqual([
      { level: "warning", text: "e: command contains exec/alias/unbind/quit style token" },
      { level: "warning", text: "f: command contains legacy CS:GO token that CS2 may ignore" },
      { level: "error", text: "q: empty bind command" },
      { level: "warning", text: 'mouse1, x all run "+attack"' },
      { level: "warning", text: "Alias line contains a dangerous token: alias go exec bar" },
      { level: "warning", text: "Alias line contains a dangerous token: alias q quit" },
    ]);
    expect([v.errors.length, v.warnings.length, v.bindCount, v.aliasCount]).toEqual([1, 5, 5, 3]);
  });

  it.each([
    ["QUIT", true], ["disconnect;retry", true], ["alias x y", true], ["unbindall", true],
    ["execute", false], ["exit_menu", false], ["+exec", true],
  ])("dangerous token in %s: %s", (command, flagged) => {
    expect(validateBinds({ K: command }, []).warnings.length > 0).toBe(flagged);
  });

  it("alias is not dangerous inside an alias line", () => {
    expect(validateBinds({}, ['alias "+x" "+jump"']).findings).toEqual([]);
  });
});

describe("conflicts", () => {
  it("lists commands bound to several keys", () => {
    expect(bindConflicts({ W: "+forward", UPARROW: "+forward ", S: "+back", X: "" , Y: " "})).toEqual([
      { command: "+forward", keys: ["W", "UPARROW"] },
    ]);
  });
});
