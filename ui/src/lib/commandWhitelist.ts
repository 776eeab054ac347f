// The console commands the game accepts from a config file, and why the others are kept out of
// the written autoexec. Shared by every page that writes autoexec.cfg.

export type CommandStatus = "mvp" | "beta" | "workshop_unsafe" | "removed" | "legacy";

export interface WhitelistEntry {
  status: CommandStatus;
  reason?: string;
}

export const REASON_WORKSHOP_UNSAFE =
  "CS2 rejects this cvar from exec/workshop contexts; kept in app profile/preview only.";
export const REASON_REMOVED = "CS2 console reports this command does not exist; kept in app profile/preview only.";
export const REASON_LEGACY =
  "Networking interpolation tuning is legacy/sporadic in CS2 and should not be written by MVP autoexec.";
export const REASON_NOT_LISTED = "Command is not in the desktop MVP whitelist.";

const MVP = [
  "cl_crosshairstyle", "cl_crosshairsize", "cl_crosshairgap", "cl_crosshairthickness", "cl_crosshairdot",
  "cl_crosshaircolor", "cl_crosshaircolor_r", "cl_crosshaircolor_g", "cl_crosshaircolor_b", "cl_crosshairalpha",
  "cl_crosshairusealpha", "cl_crosshair_drawoutline", "cl_crosshair_outlinethickness", "cl_crosshair_t",
  "cl_crosshair_recoil", "cl_crosshairgap_useweaponvalue", "cl_crosshair_friendly_warning",
  "cl_crosshair_sniper_width", "cl_crosshair_dynamic_maxdist_splitratio", "hud_scaling", "cl_hud_color",
  "hud_showtargetid", "cl_radar_scale", "cl_radar_rotate", "cl_radar_always_centered", "cl_radar_icon_scale_min",
  "cl_radar_square_with_scoreboard", "snd_menumusic_volume", "snd_mvp_volume", "snd_roundend_volume",
  "snd_roundstart_volume", "snd_tensecondwarning_volume", "snd_deathcamera_volume", "snd_mapobjective_volume",
  "fps_max", "fps_max_menu", "cl_autowepswitch", "cl_disablefreezecam", "cl_deathnotices_show_numbers",
];

const WORKSHOP_UNSAFE = [
  "cl_fixedcrosshairgap", "cl_showloadout", "sensitivity", "m_pitch", "m_yaw", "snd_mute_losefocus", "snd_mixahead",
  "rate", "gameinstructor_enable", "cl_teammate_colors_show", "cl_teamid_overhead_mode",
  "cl_show_observer_crosshair", "cl_sniper_delay_unscope", "cl_sanitize_player_names", "r_drawtracers_firstperson",
  "r_player_visibility_mode", "host_writeconfig",
];

/** Command name → status and reason; 59 entries. */
export const COMMAND_WHITELIST: ReadonlyMap<string, WhitelistEntry> = new Map<string, WhitelistEntry>([
  ...MVP.map((c): [string, WhitelistEntry] => [c, { status: "mvp" }]),
  ...WORKSHOP_UNSAFE.map((c): [string, WhitelistEntry] => [c, { status: "workshop_unsafe", reason: REASON_WORKSHOP_UNSAFE }]),
  ["cl_hud_healthammo_style", { status: "removed", reason: REASON_REMOVED }],
  ["zoom_sensitivity_ratio_mouse", { status: "removed", reason: REASON_REMOVED }],
  ["cl_interp_ratio", { status: "legacy", reason: REASON_LEGACY }],
]);

/** The entry for a command; a command not listed counts as beta. */
export function commandEntry(command: string): WhitelistEntry {
  return COMMAND_WHITELIST.get(command) ?? { status: "beta", reason: REASON_NOT_LISTED };
}

/** Statuses whose lines never reach the written file. */
export const isBlocked = (status: CommandStatus) =>
  status === "legacy" || status === "workshop_unsafe" || status === "removed";

export interface CommandNote {
  command: string;
  status: CommandStatus;
  reason?: string;
}

export interface FilterResult {
  lines: string[];
  /** Commands treated as beta, one record per distinct command. */
  warnings: CommandNote[];
  /** Blocked commands, one record per distinct command. */
  skipped: CommandNote[];
}

export interface FilterOptions {
  /** Let beta (unlisted) commands through. */
  includeBeta: boolean;
  /** Replace a blocked line with a "// skipped" comment instead of dropping it. */
  commentSkipped: boolean;
}

const isPassThrough = (trimmed: string) => trimmed === "" || trimmed.startsWith("//") || trimmed.startsWith("echo");

/** Passes autoexec lines through the whitelist. */
export function filterAutoexec(lines: readonly string[], options: FilterOptions): FilterResult {
  const out: string[] = [];
  const warnings = new Map<string, CommandNote>();
  const skipped = new Map<string, CommandNote>();
  for (const line of lines) {
    const trimmed = line.trim();
    if (isPassThrough(trimmed)) {
      out.push(line);
      continue;
    }
    const command = trimmed.split(/\s+/)[0];
    const listed = COMMAND_WHITELIST.get(command);
    const entry = listed ?? { status: "beta" as const, reason: REASON_NOT_LISTED };
    if (isBlocked(entry.status)) {
      if (!skipped.has(command)) skipped.set(command, { command, status: entry.status, reason: entry.reason });
      if (options.commentSkipped) {
        out.push(`// skipped ${entry.status}: ${line} // ${entry.reason ?? "not written by MVP autoexec"}`);
      }
      continue;
    }
    if (entry.status === "beta") {
      if (!warnings.has(command)) warnings.set(command, { command, status: "beta", reason: entry.reason });
      if (options.includeBeta) out.push(line);
      else if (listed && !skipped.has(command)) skipped.set(command, { command, status: "beta", reason: entry.reason });
      continue;
    }
    out.push(line);
  }
  return { lines: out, warnings: [...warnings.values()], skipped: [...skipped.values()] };
}
