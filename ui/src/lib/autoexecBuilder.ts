// Turning the edited settings into autoexec.cfg lines. The lines then pass the whitelist
// (commandWhitelist.ts) before they are shown in the preview dialog and written.
import { commandEntry, filterAutoexec, isBlocked, type FilterResult } from "./commandWhitelist";
import type { CrosshairParams } from "./crosshair";
import type { GameSettings } from "./gameSettings";

export type SettingValue = number | boolean | string;

/** Booleans as 1/0, numbers in their shortest decimal form ("2", "0.35", "-1.5"). */
export function formatValue(value: SettingValue): string {
  if (typeof value === "boolean") return value ? "1" : "0";
  if (typeof value === "string") return value;
  if (!Number.isFinite(value)) return "0";
  if (Object.is(value, -0)) return "0";
  const text = String(value);
  if (!/e/i.test(text)) return text;
  // Very small or large values: plain digits, never exponent notation the console cannot read.
  return value.toFixed(20).replace(/\.?0+$/, "");
}

/** `command "value"`. */
export const settingLine = (command: string, value: SettingValue) => `${command} "${formatValue(value)}"`;
export const echoLine = (text: string) => `echo "${text}"`;

export type BuilderLang = "ru" | "en";

// The comment headings of the generated file, in the interface's language.
const HEADINGS = {
  ru: {
    created: "// Создан: ", crosshair: "// Прицел", hud: "// HUD", radar: "// Радар", mouse: "// Мышь",
    soundMusic: "// Звук - музыка и уведомления", soundPerf: "// Звук - производительность",
    performance: "// Производительность", network: "// Сеть", gameplay: "// Геймплей", graphics: "// Графика",
  },
  en: {
    created: "// Created: ", crosshair: "// Crosshair", hud: "// HUD", radar: "// Radar", mouse: "// Mouse",
    soundMusic: "// Sound - music and notifications", soundPerf: "// Sound - performance",
    performance: "// Performance", network: "// Network", gameplay: "// Gameplay", graphics: "// Graphics",
  },
} as const;

const pad = (n: number) => String(n).padStart(2, "0");
/** Day.month.year, hours:minutes:seconds, as the Russian locale writes local time. */
export function formatRussianDateTime(d: Date): string {
  return `${pad(d.getDate())}.${pad(d.getMonth() + 1)}.${d.getFullYear()}, ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
}

type Pair = [command: string, value: SettingValue];
const lines = (pairs: Pair[]) => pairs.map(([c, v]) => settingLine(c, v));

export function crosshairPairs(c: CrosshairParams): Pair[] {
  const pairs: Pair[] = [
    ["cl_crosshairstyle", c.style],
    ["cl_crosshairsize", c.size],
    ["cl_crosshairgap", c.gap],
    ["cl_crosshairthickness", c.thickness],
    ["cl_crosshairdot", c.dot],
    ["cl_crosshaircolor", c.color],
  ];
  if (c.color === 5) {
    pairs.push(["cl_crosshaircolor_r", c.colorR ?? 255], ["cl_crosshaircolor_g", c.colorG ?? 140], ["cl_crosshaircolor_b", c.colorB ?? 0]);
  }
  pairs.push(
    ["cl_crosshairalpha", c.alpha],
    ["cl_crosshairusealpha", c.useAlpha],
    ["cl_crosshair_drawoutline", c.outline],
    ["cl_crosshair_outlinethickness", c.outlineThickness],
    ["cl_crosshair_t", c.tStyle],
    ["cl_fixedcrosshairgap", c.fixedCrosshairGap],
    ["cl_crosshair_recoil", 0],
    ["cl_crosshairgap_useweaponvalue", 0],
    ["cl_crosshair_friendly_warning", 1],
    ["cl_crosshair_sniper_width", 0],
    ["cl_crosshair_dynamic_maxdist_splitratio", 0.35],
  );
  return pairs;
}

export const hudPairs = (h: GameSettings["hud"]): Pair[] => [
  ["hud_scaling", h.scale],
  ["cl_hud_color", h.color],
  ["cl_hud_healthammo_style", h.healthAmmoStyle],
  ["hud_showtargetid", h.showTargetId],
  ["cl_showloadout", h.showLoadout],
];
export const radarPairs = (h: GameSettings["hud"]): Pair[] => [
  ["cl_radar_scale", h.radarScale],
  ["cl_radar_rotate", h.radarRotate],
  ["cl_radar_always_centered", h.radarAlwaysCentered],
  ["cl_radar_icon_scale_min", h.radarIconScaleMin],
  ["cl_radar_square_with_scoreboard", h.radarSquareWithScoreboard],
];
export const mousePairs = (m: GameSettings["mouse"]): Pair[] => [
  ["sensitivity", m.sensitivity],
  ["zoom_sensitivity_ratio_mouse", m.zoomSensitivity],
  ["m_pitch", m.mPitch],
  ["m_yaw", m.mYaw],
];
export const soundMusicPairs = (s: GameSettings["sound"]): Pair[] => [
  ["snd_menumusic_volume", s.menuMusicVolume],
  ["snd_mvp_volume", s.mvpVolume],
  ["snd_roundend_volume", s.roundEndVolume],
  ["snd_roundstart_volume", s.roundStartVolume],
  ["snd_tensecondwarning_volume", s.tenSecondWarningVolume],
  ["snd_deathcamera_volume", s.deathCameraVolume],
  ["snd_mapobjective_volume", s.mapObjectiveVolume],
];
export const soundPerfPairs = (s: GameSettings["sound"]): Pair[] => [
  ["snd_mixahead", s.mixAhead],
  ["snd_mute_losefocus", s.muteLoseFocus],
];
export const fpsPairs = (g: GameSettings["game"]): Pair[] => [["fps_max", g.fpsMax], ["fps_max_menu", g.fpsMaxMenu]];
export const networkPairs = (g: GameSettings["game"]): Pair[] => [["rate", g.rate], ["cl_interp_ratio", g.interpRatio]];
export const gameplayPairs = (g: GameSettings["game"]): Pair[] => [
  ["cl_autowepswitch", g.autoWeaponSwitch],
  ["cl_disablefreezecam", g.disableFreezecam],
  ["gameinstructor_enable", g.disableHints ? 0 : 1],
  ["cl_teammate_colors_show", g.teammateColorsShow],
  ["cl_teamid_overhead_mode", g.teamIdOverheadMode],
  ["cl_show_observer_crosshair", g.showObserverCrosshair],
  ["cl_sniper_delay_unscope", g.sniperDelayUnscope],
  ["cl_sanitize_player_names", g.sanitizePlayerNames],
  ["cl_deathnotices_show_numbers", g.deathNoticesShowNumbers],
];
export const graphicsPairs = (g: GameSettings["game"]): Pair[] => [
  ["r_drawtracers_firstperson", g.drawTracersFirstperson],
  ["r_player_visibility_mode", g.playerVisibilityMode],
];

export type AutoexecSettings = Pick<GameSettings, "hud" | "mouse" | "sound" | "game"> & { crosshair: CrosshairParams };

export interface BuildOptions {
  now?: Date;
  lang?: BuilderLang;
}

/** The Constructor's autoexec before the whitelist: header, the five blocks, the closing lines. */
export function buildConstructorLines(s: AutoexecSettings, o: BuildOptions = {}): string[] {
  const h = HEADINGS[o.lang ?? "ru"];
  const now = o.now ?? new Date();
  return [
    "// Halvex - autoexec.cfg",
    h.created + formatRussianDateTime(now),
    echoLine(">>> Halvex: loading config..."),
    "",
    h.crosshair,
    ...lines(crosshairPairs(s.crosshair)),
    "",
    h.hud,
    ...lines(hudPairs(s.hud)),
    "",
    h.radar,
    ...lines(radarPairs(s.hud)),
    "",
    h.mouse,
    ...lines(mousePairs(s.mouse)),
    "",
    h.soundMusic,
    ...lines(soundMusicPairs(s.sound)),
    "",
    h.soundPerf,
    ...lines(soundPerfPairs(s.sound)),
    "",
    h.performance,
    ...lines(fpsPairs(s.game)),
    "",
    h.network,
    ...lines(networkPairs(s.game)),
    "",
    h.gameplay,
    ...lines(gameplayPairs(s.game)),
    "",
    h.graphics,
    ...lines(graphicsPairs(s.game)),
    "",
    "host_writeconfig",
    echoLine(">>> Config loaded!"),
  ];
}

/** The Constructor's autoexec as written: built, then filtered with blocked lines as comments. */
export function buildConstructorAutoexec(s: AutoexecSettings, o: BuildOptions = {}): FilterResult {
  return filterAutoexec(buildConstructorLines(s, o), { includeBeta: false, commentSkipped: true });
}

// --- Tab previews: the same blocks, blocked commands shown with their value. ---

function previewLine([command, value]: Pair): string {
  const { status } = commandEntry(command);
  return isBlocked(status) ? `// skipped ${status}: ${command} "${formatValue(value)}"` : settingLine(command, value);
}
const previewLines = (pairs: Pair[]) => pairs.map(previewLine);

export function hudPreview(h: GameSettings["hud"], lang: BuilderLang = "ru"): string[] {
  const t = HEADINGS[lang];
  return [t.hud, ...previewLines(hudPairs(h)), "", t.radar, ...previewLines(radarPairs(h))];
}
export function mousePreview(m: GameSettings["mouse"], lang: BuilderLang = "ru"): string[] {
  return [HEADINGS[lang].mouse, ...previewLines(mousePairs(m))];
}
export function soundPreview(s: GameSettings["sound"], lang: BuilderLang = "ru"): string[] {
  const t = HEADINGS[lang];
  return [t.soundMusic, ...previewLines(soundMusicPairs(s)), "", t.soundPerf, ...previewLines(soundPerfPairs(s))];
}
export function gamePreview(g: GameSettings["game"], lang: BuilderLang = "ru"): string[] {
  const t = HEADINGS[lang];
  const gameplay = gameplayPairs(g);
  const order = [
    "cl_autowepswitch", "cl_disablefreezecam", "gameinstructor_enable", "cl_teammate_colors_show",
    "cl_deathnotices_show_numbers", "cl_teamid_overhead_mode", "cl_show_observer_crosshair",
    "cl_sniper_delay_unscope", "cl_sanitize_player_names",
  ];
  const ordered = order.map((c) => gameplay.find(([command]) => command === c)!);
  return [
    t.performance, ...previewLines(fpsPairs(g)), "",
    t.network, ...previewLines(networkPairs(g)), "",
    t.gameplay, ...previewLines(ordered), "",
    t.graphics, ...previewLines(graphicsPairs(g)),
  ];
}

// --- The preview dialog's figures. ---

export const isCommentLine = (line: string) => line.trim().startsWith("//");
export const isEchoLine = (line: string) => line.trim().startsWith("echo");
export const isBindLine = (line: string) => /^bind\s/i.test(line.trim());

export interface PreviewCounts {
  mvpActive: number;
  betaActive: number;
  skipped: number;
}

export function previewCounts(r: FilterResult): PreviewCounts {
  const active = r.lines.filter((l) => {
    const t = l.trim();
    return t !== "" && !isCommentLine(t) && !isEchoLine(t);
  }).length;
  return { mvpActive: Math.max(0, active - r.warnings.length), betaActive: r.warnings.length, skipped: r.skipped.length };
}

/** Where the file goes: the folder, the folder's own separator, "autoexec.cfg". */
export function autoexecDestination(cfgPath: string | null | undefined): string | null {
  if (!cfgPath) return null;
  const sep = cfgPath.includes("\\") || !cfgPath.includes("/") ? "\\" : "/";
  return cfgPath.replace(/[\\/]+$/, "") + sep + "autoexec.cfg";
}
