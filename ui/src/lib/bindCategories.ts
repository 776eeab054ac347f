// What a bound command is for: its category, the quick commands offered in the editor, the ready-made
// macros and the pro bind presets.
import type { BindMap } from "./binds";

export type BindCategory = "movement" | "attack" | "grenade" | "comm" | "utility" | "misc";

export interface CategoryInfo {
  id: BindCategory;
  colour: string;
  /** Lower-case substrings; the first category with a match wins. */
  tokens: string[];
}

export const CATEGORIES: CategoryInfo[] = [
  { id: "movement", colour: "#60a5fa", tokens: ["+forward", "+back", "+moveleft", "+moveright", "+jump", "+duck", "+speed", "+sprint"] },
  { id: "attack", colour: "#f87171", tokens: ["+attack", "+attack2", "+reload", "drop", "+lookatweapon"] },
  { id: "grenade", colour: "#34d399", tokens: ["slot6", "slot7", "slot8", "slot9", "slot10"] },
  { id: "comm", colour: "#a78bfa", tokens: ["+voicerecord", "messagemode", "+showscores"] },
  { id: "utility", colour: "#fbbf24", tokens: ["buymenu", "teammenu", "toggleconsole", "+use", "lastinv", "show_loadout_toggle", "player_ping"] },
  { id: "misc", colour: "#94a3b8", tokens: [] },
];

export const CATEGORY_BY_ID = Object.fromEntries(CATEGORIES.map((c) => [c.id, c])) as Record<BindCategory, CategoryInfo>;

export function categoryOf(command: string): BindCategory {
  const text = command.toLowerCase();
  return CATEGORIES.find((c) => c.tokens.some((t) => text.includes(t)))?.id ?? "misc";
}

/** Bound keys per category, in the table's order, only the categories that have any. */
export function categoryCounts(binds: BindMap): { id: BindCategory; count: number }[] {
  const counts = new Map<BindCategory, number>();
  for (const command of Object.values(binds)) {
    const id = categoryOf(command);
    counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return CATEGORIES.filter((c) => counts.has(c.id)).map((c) => ({ id: c.id, count: counts.get(c.id)! }));
}

/** Quick commands: the key of the label text, and the command. */
export const QUICK_COMMANDS: { label: string; command: string }[] = [
  { label: "forward", command: "+forward" }, { label: "back", command: "+back" },
  { label: "left", command: "+moveleft" }, { label: "right", command: "+moveright" },
  { label: "jump", command: "+jump" }, { label: "duck", command: "+duck" }, { label: "walk", command: "+speed" },
  { label: "fire", command: "+attack" }, { label: "zoom", command: "+attack2" }, { label: "reload", command: "+reload" },
  { label: "use", command: "+use" }, { label: "drop", command: "drop" }, { label: "lastinv", command: "lastinv" },
  { label: "flash", command: "slot6" }, { label: "he", command: "slot7" }, { label: "smoke", command: "slot8" },
  { label: "molotov", command: "slot9" }, { label: "decoy", command: "slot10" },
  { label: "voice", command: "+voicerecord" }, { label: "chat", command: "messagemode" },
  { label: "teamChat", command: "messagemode2" }, { label: "scores", command: "+showscores" },
  { label: "console", command: "toggleconsole" }, { label: "buy", command: "buymenu" },
  { label: "ping", command: "player_ping" }, { label: "loadout", command: "show_loadout_toggle" },
  { label: "slot1", command: "slot1" }, { label: "slot2", command: "slot2" }, { label: "slot3", command: "slot3" },
  { label: "screenshot", command: "screenshot" }, { label: "mute", command: "mute" },
  { label: "decals", command: "r_cleardecals" },
];

/** Quick commands grouped by category, categories in table order. */
export function quickCommandGroups() {
  return CATEGORIES.map((c) => ({ id: c.id, items: QUICK_COMMANDS.filter((q) => categoryOf(q.command) === c.id) })).filter(
    (g) => g.items.length > 0,
  );
}

export interface Macro {
  /** Key of the macro's texts. */
  id: string;
  category: BindCategory;
  key: string;
  command: string;
  aliases: string[];
}

export const MACROS: Macro[] = [
  { id: "jumpthrow", category: "grenade", key: "ALT", command: "+jumpthrow", aliases: ['alias "+jumpthrow" "+jump;-attack"', 'alias "-jumpthrow" "-jump"'] },
  { id: "crouchjump", category: "movement", key: "MOUSE4", command: "+crouchjump", aliases: ['alias "+crouchjump" "+jump;+duck"', 'alias "-crouchjump" "-jump;-duck"'] },
  { id: "shiftDecals", category: "misc", key: "SHIFT", command: "+speed;r_cleardecals", aliases: [] },
  { id: "ctrlDecals", category: "misc", key: "CTRL", command: "+duck;r_cleardecals", aliases: [] },
  { id: "radarToggle", category: "utility", key: "CAPSLOCK", command: "toggle cl_radar_scale 0.7 1", aliases: [] },
  { id: "wideCrosshair", category: "misc", key: "KP_MINUS", command: "cl_crosshairsize 1000", aliases: [] },
  { id: "resetCrosshair", category: "misc", key: "KP_PLUS", command: "cl_crosshairsize 1", aliases: [] },
  { id: "slot1", category: "attack", key: "1", command: "slot1", aliases: [] },
  { id: "wheelJump", category: "movement", key: "MWHEELUP", command: "+jump", aliases: [] },
];

/** What adding a macro does to the map and the alias list (new alias lines only). */
export function applyMacro(binds: BindMap, aliases: string[], macro: Macro) {
  return {
    binds: { ...binds, [macro.key.toUpperCase()]: macro.command },
    aliases: [...aliases, ...macro.aliases.filter((line) => !aliases.includes(line))],
  };
}

/**
 * Bind presets offered by player name. These are layouts in the style each player is known for
 * (wheel jump, grenade slots near the movement keys), not a copy of anyone's current config.
 */
export const PRO_BIND_PRESETS: { name: string; binds: BindMap }[] = [
  { name: "s1mple", binds: { MWHEELDOWN: "+jump", MWHEELUP: "+jump", MOUSE4: "slot8", MOUSE5: "slot6", F: "+lookatweapon", Q: "lastinv" } },
  { name: "ZywOo", binds: { MWHEELDOWN: "+jump", C: "slot6", X: "slot7", Z: "slot8", V: "slot9", Q: "lastinv" } },
  { name: "NiKo", binds: { MWHEELUP: "+jump", MOUSE4: "slot8", MOUSE5: "slot6", F: "slot7", C: "slot9" } },
  { name: "donk", binds: { MWHEELDOWN: "+jump", MOUSE4: "+voicerecord", C: "slot6", X: "slot8", Z: "slot7", V: "slot9" } },
  { name: "m0NESY", binds: { MWHEELDOWN: "+jump", MOUSE5: "+voicerecord", Q: "lastinv", "4": "slot6", "5": "slot8" } },
];
