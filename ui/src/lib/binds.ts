export type BindMap = Record<string, string>;

export const DEFAULT_BINDS: BindMap = {
  W: "+forward", S: "+back", A: "+moveleft", D: "+moveright", SPACE: "+jump", CTRL: "+duck", SHIFT: "+speed",
  MOUSE1: "+attack", MOUSE2: "+attack2", R: "+reload", E: "+use", G: "drop", B: "buymenu", M: "teammenu",
  TAB: "+showscores", ESCAPE: "cancelselect",
};

/** Key names are kept in upper case. */
export function normalizeBinds(map: BindMap): BindMap {
  const out: BindMap = {};
  for (const [key, command] of Object.entries(map)) out[key.toUpperCase()] = command;
  return out;
}

/** Incoming entries win; other keys stay. */
export function mergeBinds(current: BindMap, incoming: BindMap): BindMap {
  return { ...current, ...normalizeBinds(incoming) };
}

export interface BindConflict {
  command: string;
  keys: string[];
}

/** Every command bound to more than one key, with its keys (map order). */
export function bindConflicts(map: BindMap): BindConflict[] {
  const keysByCommand = new Map<string, string[]>();
  for (const [key, raw] of Object.entries(map)) {
    const command = raw.trim();
    if (command) keysByCommand.set(command, [...(keysByCommand.get(command) ?? []), key]);
  }
  return [...keysByCommand].filter(([, keys]) => keys.length > 1).map(([command, keys]) => ({ command, keys }));
}
