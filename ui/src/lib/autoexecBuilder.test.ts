import { describe, expect, it } from "vitest";
import {
  autoexecDestination, buildConstructorAutoexec, formatValue, gamePreview, hudPreview, previewCounts,
  type AutoexecSettings,
} from "./autoexecBuilder";
import { COMMAND_WHITELIST, filterAutoexec, REASON_LEGACY, REASON_NOT_LISTED, REASON_WORKSHOP_UNSAFE } from "./commandWhitelist";
import { DEFAULT_CROSSHAIR } from "./crosshair";
import { DEFAULT_GAME_SETTINGS } from "./gameSettings";

const defaults = (): AutoexecSettings => ({
  crosshair: { ...DEFAULT_CROSSHAIR },
  hud: { ...DEFAULT_GAME_SETTINGS.hud },
  mouse: { ...DEFAULT_GAME_SETTINGS.mouse },
  sound: { ...DEFAULT_GAME_SETTINGS.sound },
  game: { ...DEFAULT_GAME_SETTINGS.game },
});
const NOW = new Date(2025, 2, 5, 14, 7, 9);

describe("value formatting", () => {
  it.each([
    [2, "2"], [2.0, "2"], [0.35, "0.35"], [-1.5, "-1.5"], [true, "1"], [false, "0"], [786432, "786432"],
    [0.0000001, "0.0000001"], [-0, "0"],
  ])("%s → %s", (value, text) => expect(formatValue(value)).toBe(text));
});

describe("the whitelist", () => {
  it("holds 59 commands: 39 written, 17 unsafe, 2 removed, 1 legacy", () => {
    const count = (s: string) => [...COMMAND_WHITELIST.values()].filter((e) => e.status === s).length;
    expect(COMMAND_WHITELIST.size).toBe(59);
    expect([count("mvp"), count("workshop_unsafe"), count("removed"), count("legacy")]).toEqual([39, 17, 2, 1]);
  });

  const input = [
    "// comment", "", "echo \"hi\"", 'cl_crosshairsize "2"', 'sensitivity "2"', 'cl_interp_ratio "1"',
    'bind "f" "+lookatweapon"', 'bind "g" "drop"', 'cl_new_thing "1"',
  ];
  it.each([
    {
      includeBeta: false, commentSkipped: true,
      lines: [
        "// comment", "", "echo \"hi\"", 'cl_crosshairsize "2"',
        `// skipped workshop_unsafe: sensitivity "2" // ${REASON_WORKSHOP_UNSAFE}`,
        `// skipped legacy: cl_interp_ratio "1" // ${REASON_LEGACY}`,
      ],
    },
    { includeBeta: false, commentSkipped: false, lines: ["// comment", "", "echo \"hi\"", 'cl_crosshairsize "2"'] },
    {
      includeBeta: true, commentSkipped: false,
      lines: ["// comment", "", "echo \"hi\"", 'cl_crosshairsize "2"', 'bind "f" "+lookatweapon"', 'bind "g" "drop"', 'cl_new_thing "1"'],
    },
  ])("includeBeta $includeBeta, commentSkipped $commentSkipped", ({ includeBeta, commentSkipped, lines }) => {
    const r = filterAutoexec(input, { includeBeta, commentSkipped });
    expect(r.lines).toEqual(lines);
    // Unlisted commands are warned about once each, however many lines they have.
    expect(r.warnings).toEqual([
      { command: "bind", status: "beta", reason: REASON_NOT_LISTED },
      { command: "cl_new_thing", status: "beta", reason: REASON_NOT_LISTED },
    ]);
    expect(r.skipped.map((s) => [s.command, s.status])).toEqual([["sensitivity", "workshop_unsafe"], ["cl_interp_ratio", "legacy"]]);
  });

  it("uses a fallback reason for a blocked entry without one", () => {
    const removedLine = 'cl_hud_healthammo_style "0"';
    expect(filterAutoexec([removedLine], { includeBeta: false, commentSkipped: true }).lines[0]).toMatch(/^\/\/ skipped removed: cl_hud_healthammo_style "0" \/\/ CS2 console/);
  });
});

describe("the Constructor's autoexec from the default settings", () => {
  const r = buildConstructorAutoexec(defaults(), { now: NOW });

  it("has the header, the blocks in order and the closing lines", () => {
    expect(r.lines.slice(0, 5)).toEqual([
      "// Halvex - autoexec.cfg", "// Создан: 05.03.2025, 14:07:09", 'echo ">>> Halvex: loading config..."', "", "// Прицел",
    ]);
    const headings = r.lines.filter((l) => /^\/\/ [^s]/.test(l) && !l.startsWith("// Halvex") && !l.startsWith("// Создан"));
    expect(headings).toEqual([
      "// Прицел", "// HUD", "// Радар", "// Мышь", "// Звук - музыка и уведомления", "// Звук - производительность",
      "// Производительность", "// Сеть", "// Геймплей", "// Графика",
    ]);
    expect(r.lines.slice(-2)).toEqual([
      `// skipped workshop_unsafe: host_writeconfig // ${REASON_WORKSHOP_UNSAFE}`,
      'echo ">>> Config loaded!"',
    ]);
  });

  it("writes the crosshair block without custom RGB for colour 1, with it for colour 5", () => {
    const start = r.lines.indexOf("// Прицел");
    expect(r.lines.slice(start + 1, start + 8)).toEqual([
      'cl_crosshairstyle "4"', 'cl_crosshairsize "2"', 'cl_crosshairgap "0"', 'cl_crosshairthickness "1"',
      'cl_crosshairdot "0"', 'cl_crosshaircolor "1"', 'cl_crosshairalpha "200"',
    ]);
    const custom = buildConstructorAutoexec({ ...defaults(), crosshair: { ...DEFAULT_CROSSHAIR, color: 5 } }, { now: NOW });
    expect(custom.lines).toEqual(expect.arrayContaining(['cl_crosshaircolor_r "255"', 'cl_crosshaircolor_g "140"', 'cl_crosshaircolor_b "0"']));
    expect(r.lines).toContain('cl_crosshair_dynamic_maxdist_splitratio "0.35"');
  });

  it("turns the blocked commands into skipped comments and counts them", () => {
    const skipped = r.skipped.map((s) => s.command);
    expect(skipped).toEqual([
      "cl_fixedcrosshairgap", "cl_hud_healthammo_style", "cl_showloadout", "sensitivity", "zoom_sensitivity_ratio_mouse",
      "m_pitch", "m_yaw", "snd_mixahead", "snd_mute_losefocus", "rate", "cl_interp_ratio", "gameinstructor_enable",
      "cl_teammate_colors_show", "cl_teamid_overhead_mode", "cl_show_observer_crosshair", "cl_sniper_delay_unscope",
      "cl_sanitize_player_names", "r_drawtracers_firstperson", "r_player_visibility_mode", "host_writeconfig",
    ]);
    expect(r.lines).toContain(`// skipped workshop_unsafe: gameinstructor_enable "0" // ${REASON_WORKSHOP_UNSAFE}`);
    expect(r.warnings).toEqual([]);
    // 16 crosshair lines, 3 HUD, 5 radar, 7 sound, 2 fps, 3 gameplay.
    expect(previewCounts(r)).toEqual({ mvpActive: 16 + 3 + 5 + 7 + 2 + 3, betaActive: 0, skipped: 20 });
  });

  it("writes English headings when the interface is English", () => {
    const en = buildConstructorAutoexec(defaults(), { now: NOW, lang: "en" });
    expect(en.lines[1]).toBe("// Created: 05.03.2025, 14:07:09");
    expect(en.lines).toContain("// Crosshair");
    expect(en.lines.filter((l) => !l.startsWith("//")).length).toBe(r.lines.filter((l) => !l.startsWith("//")).length);
  });
});

describe("tab previews", () => {
  it("shows blocked commands with their value and keeps the others as written", () => {
    expect(hudPreview(DEFAULT_GAME_SETTINGS.hud).slice(0, 6)).toEqual([
      "// HUD", 'hud_scaling "0.85"', 'cl_hud_color "0"', '// skipped removed: cl_hud_healthammo_style "0"',
      'hud_showtargetid "1"', '// skipped workshop_unsafe: cl_showloadout "1"',
    ]);
    const game = gamePreview(DEFAULT_GAME_SETTINGS.game);
    const gameplay = game.slice(game.indexOf("// Геймплей") + 1, game.indexOf("// Геймплей") + 10).map((l) => l.replace(/^\/\/ skipped \w+: /, "").split(" ")[0]);
    expect(gameplay).toEqual([
      "cl_autowepswitch", "cl_disablefreezecam", "gameinstructor_enable", "cl_teammate_colors_show",
      "cl_deathnotices_show_numbers", "cl_teamid_overhead_mode", "cl_show_observer_crosshair",
      "cl_sniper_delay_unscope", "cl_sanitize_player_names",
    ]);
  });
});

describe("destination", () => {
  it.each([
    ["C:\\Games\\cfg", "C:\\Games\\cfg\\autoexec.cfg"],
    ["/home/p/cfg/", "/home/p/cfg/autoexec.cfg"],
    [null, null],
  ])("%s", (folder, file) => expect(autoexecDestination(folder)).toBe(file));
});
