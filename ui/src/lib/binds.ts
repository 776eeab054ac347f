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
