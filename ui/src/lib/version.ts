export const APP_VERSION: string = __APP_VERSION__;

const VERSION_FORM = /^v?(\d+)\.(\d+)\.(\d+)$/;

/** Three decimal numbers joined by dots, optionally after "v"; null for any other text. */
export function parseVersion(text: string): [number, number, number] | null {
  const m = VERSION_FORM.exec(text);
  if (!m) return null;
  return [Number(m[1]), Number(m[2]), Number(m[3])];
}

/** Whether `candidate` is newer than `current`; a malformed version is never newer. */
export function isNewerVersion(candidate: string, current: string): boolean {
  const a = parseVersion(candidate);
  const b = parseVersion(current);
  if (!a || !b) return false;
  for (let i = 0; i < 3; i++) {
    if (a[i] !== b[i]) return a[i] > b[i];
  }
  return false;
}
