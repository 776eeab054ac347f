// Reading a pro-settings page's raw fields (the website's own texts) into our settings, and the
// sections of an import by address.
import type { CrosshairParams } from "./crosshair";
import type { GameSettings } from "./gameSettings";

export type RawFields = Record<string, string>;

const NUMBER = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?$/;

/** A decimal from a raw text; the website writes some with a comma. Absent or unreadable: undefined. */
export function parseDecimal(text: string | null | undefined): number | undefined {
  if (text === undefined || text === null) return undefined;
  const t = text.trim();
  if (!NUMBER.test(t)) return undefined;
  const n = Number(t.replace(",", "."));
  return Number.isFinite(n) ? n : undefined;
}

export const rawNumber = (raw: RawFields, key: string) => parseDecimal(raw[key]);

/** yes/true/1/enabled (any case) are true, other non-empty texts false, empty or absent undefined. */
export function parseBool(text: string | null | undefined): boolean | undefined {
  const t = (text ?? "").trim().toLowerCase();
  if (!t) return undefined;
  return t === "yes" || t === "true" || t === "1" || t === "enabled";
}

export const rawBool = (raw: RawFields, key: string) => parseBool(raw[key]);

const lookup = (table: Record<string, number>) => (text: string | undefined): number | undefined =>
  text === undefined ? undefined : table[text.trim().toLowerCase()];

const STYLE_NAMES: Record<string, number> = {
  default: 0, "default static": 1, classic: 2, "classic dynamic": 3, "classic static": 4, legacy: 5,
};
const COLOUR_NAMES: Record<string, number> = { red: 0, green: 1, yellow: 2, blue: 3, cyan: 4, custom: 5, orange: 5 };
const HUD_COLOURS: Record<string, number> = {
  "team color": 0, white: 1, "light blue": 2, blue: 3, purple: 4, red: 5, orange: 6, yellow: 7, green: 8, teal: 9, pink: 10,
};

export const crosshairStyleFromText = (text: string) => STYLE_NAMES[text.trim().toLowerCase()] ?? 4;
export function crosshairColourFromText(text: string): number {
  const n = parseDecimal(text);
  if (n !== undefined) return n;
  return COLOUR_NAMES[text.trim().toLowerCase()] ?? 1;
}

export function hudColourFromText(text: string): number {
  const n = parseDecimal(text);
  if (n !== undefined && n >= 0 && n <= 10) return Math.round(n);
  return HUD_COLOURS[text.trim().toLowerCase()] ?? 0;
}

export const shadowQuality = lookup({ "very low": 0, low: 1, medium: 2, high: 3, "very high": 4 });
export const detailLevel = lookup({ low: 0, medium: 1, high: 2, "very high": 3 });
export const textureFiltering = lookup({
  bilinear: 0, trilinear: 1, "anisotropic 2x": 2, "anisotropic 4x": 3, "anisotropic 8x": 4, "anisotropic 16x": 5,
});
export const msaaSamples = lookup({ none: 0, disabled: 0, "2x msaa": 2, "4x msaa": 4, "8x msaa": 8 });
export const reflexMode = lookup({ disabled: 0, enabled: 1, "enabled + boost": 2, "enabled+boost": 2 });
export const displayMode = lookup({ fullscreen: 1, windowed: 0, "fullscreen windowed": 2, borderless: 2 });
export const aspectRatioMode = lookup({ "4:3": 0, "16:9": 1, "16:10": 2, "21:9": 3 });

/** The crosshair a page describes; fields it lacks take fixed defaults (a parsed 0 stays 0). */
export function crosshairFromRaw(raw: RawFields): CrosshairParams {
  const num = (key: string, d: number) => rawNumber(raw, key) ?? d;
  const yes = (key: string) => (raw[key] ?? "").trim().toLowerCase() === "yes";
  return {
    style: raw.cl_crosshairstyle === undefined ? 4 : crosshairStyleFromText(raw.cl_crosshairstyle),
    size: num("cl_crosshairsize", 2),
    gap: num("cl_crosshairgap", -3),
    thickness: num("cl_crosshairthickness", 1),
    alpha: num("cl_crosshairalpha", 200),
    dot: yes("cl_crosshairdot"),
    color: raw.cl_crosshaircolor === undefined ? 1 : crosshairColourFromText(raw.cl_crosshaircolor),
    colorR: num("cl_crosshaircolor_r", 255),
    colorG: num("cl_crosshaircolor_g", 140),
    colorB: num("cl_crosshaircolor_b", 0),
    outline: yes("cl_crosshair_drawoutline"),
    outlineThickness: num("cl_crosshair_outlinethickness", 1),
    tStyle: yes("cl_crosshair_t"),
    useAlpha: yes("cl_crosshairusealpha"),
    fixedCrosshairGap: num("cl_fixedcrosshairgap", 3),
  };
}

export type ImportSection = "crosshair" | "mouse" | "hud" | "video" | "game";

export const IMPORT_SECTIONS: { id: ImportSection; fields: string[] }[] = [
  {
    id: "crosshair",
    fields: [
      "cl_crosshairstyle", "cl_crosshairsize", "cl_crosshairgap", "cl_crosshairthickness", "cl_crosshairdot",
      "cl_crosshaircolor", "cl_crosshairalpha", "cl_crosshair_drawoutline", "cl_crosshair_t", "cl_crosshairusealpha",
    ],
  },
  { id: "mouse", fields: ["sensitivity", "zoom_sensitivity_ratio_mouse"] },
  {
    id: "hud",
    fields: [
      "hud_scaling", "cl_hud_color", "cl_radar_always_centered", "cl_radar_rotate", "cl_radar_square_with_scoreboard",
      "cl_radar_hud_scale", "cl_radar_scale",
    ],
  },
  {
    id: "video",
    fields: [
      "resolution", "display_mode", "aspect_ratio", "scaling_mode", "global_shadow_quality", "model_texture_detail",
      "texture_filtering_mode", "shader_detail", "particle_detail", "ambient_occlusion", "multisampling_anti-aliasing_mode",
      "wait_for_vertical_sync", "nvidia_reflex_low_latency", "boost_player_contrast", "max_fps",
    ],
  },
  {
    id: "game",
    fields: [
      "fps_max", "fps_max_menu", "max_fps", "rate", "cl_interp_ratio", "cl_autowepswitch", "cl_disablefreezecam",
      "gameinstructor_enable", "cl_teammate_colors_show", "cl_teamid_overhead_mode", "cl_show_observer_crosshair",
      "cl_sniper_delay_unscope", "cl_sanitize_player_names", "cl_deathnotices_show_numbers", "r_drawtracers_firstperson",
      "r_player_visibility_mode",
    ],
  },
];

export const sectionFieldCount = (raw: RawFields, id: ImportSection) =>
  IMPORT_SECTIONS.find((s) => s.id === id)!.fields.filter((f) => f in raw).length;

/** Field name and raw value of every present field of the chosen sections, in table order. */
export function previewValues(raw: RawFields, chosen: ReadonlySet<ImportSection>): [string, string][] {
  const out: [string, string][] = [];
  for (const s of IMPORT_SECTIONS) if (chosen.has(s.id)) for (const f of s.fields) if (f in raw) out.push([f, raw[f]]);
  return out;
}

/** Game switches: a yes/no style text, else any number other than 0. */
function gameFlag(text: string | undefined): boolean | undefined {
  if (text === undefined) return undefined;
  const t = text.trim().toLowerCase();
  if (["yes", "true", "enabled", "on"].includes(t)) return true;
  if (["no", "false", "disabled", "off"].includes(t)) return false;
  const n = parseDecimal(t);
  return n === undefined ? undefined : n !== 0;
}

type Patch<T> = Partial<T>;
export interface ImportPlan {
  crosshair?: Patch<CrosshairParams>;
  mouse?: Patch<GameSettings["mouse"]>;
  hud?: Patch<GameSettings["hud"]>;
  video?: Patch<GameSettings["video"]>;
  game?: Patch<GameSettings["game"]>;
  /** The applied sections, in order. */
  sections: ImportSection[];
}

/** Drops the fields that could not be read. */
function defined<T extends object>(o: { [K in keyof T]?: T[K] | undefined }): Patch<T> {
  return Object.fromEntries(Object.entries(o).filter(([, v]) => v !== undefined)) as Patch<T>;
}

/** What applying the chosen sections of a page writes into the stores: only values that could be read. */
export function importPlan(raw: RawFields, chosen: ReadonlySet<ImportSection>): ImportPlan {
  const plan: ImportPlan = { sections: [] };
  const n = (key: string) => rawNumber(raw, key);
  const game: Patch<GameSettings["game"]> = {};
  if (chosen.has("crosshair")) {
    const { fixedCrosshairGap: _unused, ...params } = crosshairFromRaw(raw);
    plan.crosshair = params;
    plan.sections.push("crosshair");
  }
  if (chosen.has("mouse")) {
    plan.mouse = defined<GameSettings["mouse"]>({ sensitivity: n("sensitivity"), zoomSensitivity: n("zoom_sensitivity_ratio_mouse") });
    plan.sections.push("mouse");
  }
  if (chosen.has("hud")) {
    plan.hud = defined<GameSettings["hud"]>({
      scale: n("hud_scaling"),
      radarScale: n("cl_radar_scale"),
      color: raw.cl_hud_color === undefined ? undefined : hudColourFromText(raw.cl_hud_color),
      radarAlwaysCentered: rawBool(raw, "cl_radar_always_centered"),
      radarRotate: rawBool(raw, "cl_radar_rotate"),
      radarSquareWithScoreboard: rawBool(raw, "cl_radar_square_with_scoreboard"),
      radarIconScaleMin: n("cl_radar_hud_scale"),
    });
    plan.sections.push("hud");
  }
  if (chosen.has("video")) {
    const vsync = rawBool(raw, "wait_for_vertical_sync");
    const [w, h] = (raw.resolution ?? "").toLowerCase().split("x").map((p) => parseDecimal(p.replace(/\s/g, "")));
    const sized = w !== undefined && h !== undefined && w !== 0 && h !== 0 && !Number.isNaN(w) && !Number.isNaN(h);
    plan.video = defined<GameSettings["video"]>({
      shadowQuality: shadowQuality(raw.global_shadow_quality),
      textureDetail: detailLevel(raw.model_texture_detail),
      textureFilterQuality: textureFiltering(raw.texture_filtering_mode),
      shaderQuality: detailLevel(raw.shader_detail),
      particleDetail: detailLevel(raw.particle_detail),
      msaaSamples: msaaSamples(raw["multisampling_anti-aliasing_mode"] ?? raw.multisampling_anti_aliasing_mode),
      vsync: vsync === undefined ? undefined : vsync ? 1 : 0,
      lowLatency: reflexMode(raw.nvidia_reflex_low_latency),
      displayMode: displayMode(raw.display_mode),
      aspectRatioMode: aspectRatioMode(raw.aspect_ratio),
      resWidth: sized ? w : undefined,
      resHeight: sized ? h : undefined,
    });
    const maxFps = n("max_fps");
    if (maxFps !== undefined && maxFps > 0) game.fpsMax = maxFps;
    plan.sections.push("video");
  }
  if (chosen.has("game")) {
    const hints = gameFlag(raw.gameinstructor_enable);
    Object.assign(
      game,
      defined<GameSettings["game"]>({
        fpsMax: n("fps_max") ?? n("max_fps"),
        fpsMaxMenu: n("fps_max_menu"),
        rate: n("rate"),
        interpRatio: n("cl_interp_ratio"),
        teamIdOverheadMode: n("cl_teamid_overhead_mode"),
        showObserverCrosshair: n("cl_show_observer_crosshair"),
        playerVisibilityMode: n("r_player_visibility_mode"),
        autoWeaponSwitch: gameFlag(raw.cl_autowepswitch),
        disableFreezecam: gameFlag(raw.cl_disablefreezecam),
        teammateColorsShow: gameFlag(raw.cl_teammate_colors_show),
        sniperDelayUnscope: gameFlag(raw.cl_sniper_delay_unscope),
        sanitizePlayerNames: gameFlag(raw.cl_sanitize_player_names),
        deathNoticesShowNumbers: gameFlag(raw.cl_deathnotices_show_numbers),
        drawTracersFirstperson: gameFlag(raw.r_drawtracers_firstperson),
        disableHints: hints === undefined ? undefined : !hints,
      }),
    );
    plan.sections.push("game");
  }
  if (Object.keys(game).length > 0) plan.game = game;
  return plan;
}
