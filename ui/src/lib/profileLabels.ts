// Labels the player gives to the Steam profiles on this machine.
export const PROFILE_LABEL_MAX = 48;

/** The labels after setting one: trimmed and cut to 48 characters; an empty result removes it. */
export function withProfileLabel(labels: Record<string, string>, steamId: string, label: string): Record<string, string> {
  // Cut by code points so a label never ends in half a character.
  const text = Array.from(label.trim()).slice(0, PROFILE_LABEL_MAX).join("");
  const next = { ...labels };
  if (text === "") delete next[steamId];
  else next[steamId] = text;
  return next;
}
