// Game key names: from browser key events, and the drawn keyboard, navigation block, keypad and mouse.

const DIRECT: Record<string, string> = {
  Space: "SPACE", ControlLeft: "CTRL", ControlRight: "RCTRL", ShiftLeft: "SHIFT", ShiftRight: "RSHIFT",
  AltLeft: "ALT", AltRight: "RALT", Enter: "ENTER", Backspace: "BACKSPACE", Tab: "TAB", Escape: "ESCAPE",
  Delete: "DEL", Insert: "INS", Home: "HOME", End: "END", PageUp: "PGUP", PageDown: "PGDN",
  ArrowUp: "UPARROW", ArrowDown: "DOWNARROW", ArrowLeft: "LEFTARROW", ArrowRight: "RIGHTARROW",
  // The punctuation and keypad keys carry the names the game and the drawn keyboard use; the
  // plain text rule below would give names such as MINUS or KP_7 that match no key.
  Backquote: "`", Minus: "-", Equal: "=", BracketLeft: "[", BracketRight: "]", Backslash: "\\",
  Semicolon: ";", Quote: "'", Comma: ",", Period: ".", Slash: "/",
  NumLock: "KP_NUMLOCK", NumpadDivide: "KP_SLASH", NumpadMultiply: "KP_MULTIPLY", NumpadSubtract: "KP_MINUS",
  NumpadAdd: "KP_PLUS", NumpadEnter: "KP_ENTER", NumpadDecimal: "KP_DEL", Numpad0: "KP_INS", Numpad1: "KP_END",
  Numpad2: "KP_DOWNARROW", Numpad3: "KP_PGDN", Numpad4: "KP_LEFTARROW", Numpad5: "KP_5", Numpad6: "KP_RIGHTARROW",
  Numpad7: "KP_HOME", Numpad8: "KP_UPARROW", Numpad9: "KP_PGUP",
};

/** The game's name for a physical key code (KeyboardEvent.code). */
export function keyNameFromCode(code: string): string {
  const direct = DIRECT[code];
  if (direct) return direct;
  if (/^F([1-9]|1[0-2])$/.test(code)) return code;
  return code
    .replace("Key", "")
    .replace("Digit", "")
    .replace("Numpad", "KP_")
    .replace("Arrow", "")
    .replace("Bracket", "BRACKET")
    .toUpperCase();
}

const MOUSE_BUTTONS = ["MOUSE1", "MOUSE3", "MOUSE2", "MOUSE4", "MOUSE5"];

/** MouseEvent.button: 0 left, 1 middle, 2 right, 3 back, 4 forward. */
export function keyNameFromMouseButton(button: number): string | null {
  return MOUSE_BUTTONS[button] ?? null;
}

/** A wheel turn away from the user (negative deltaY) is MWHEELUP. */
export function keyNameFromWheel(deltaY: number): string | null {
  if (deltaY < 0) return "MWHEELUP";
  if (deltaY > 0) return "MWHEELDOWN";
  return null;
}

export interface DrawnKey {
  /** The game's key name. */
  name: string;
  /** What the cap shows, when it differs from the name ("" for none). */
  label?: string;
  /** Width in key units (1 unless stated). */
  width?: number;
  /** Empty space before the key, in key units. */
  gapBefore?: number;
}

const k = (name: string, label?: string, width?: number, gapBefore?: number): DrawnKey => ({ name, label, width, gapBefore });
const letters = (s: string) => [...s].map((c) => k(c));

export const KEY_UNIT_REM = 2.65;

export const KEYBOARD_ROWS: DrawnKey[][] = [
  [
    k("ESCAPE", "ESC"),
    k("F1", undefined, 1, 0.5), k("F2"), k("F3"), k("F4"),
    k("F5", undefined, 1, 0.5), k("F6"), k("F7"), k("F8"),
    k("F9", undefined, 1, 0.5), k("F10"), k("F11"), k("F12"),
  ],
  [k("`", "~"), ...letters("1234567890"), k("-"), k("="), k("BACKSPACE", "⌫", 2)],
  [k("TAB", undefined, 1.5), ...letters("QWERTYUIOP"), k("["), k("]"), k("\\", undefined, 1.5)],
  [k("CAPSLOCK", "CAPS", 1.75), ...letters("ASDFGHJKL"), k(";"), k("'"), k("ENTER", undefined, 2.25)],
  [k("SHIFT", undefined, 2.25), ...letters("ZXCVBNM"), k(","), k("."), k("/"), k("RSHIFT", "SHIFT", 2.75)],
  [k("CTRL", undefined, 1.25), k("ALT", undefined, 1.25), k("SPACE", "", 6.25), k("RALT", "ALT", 1.25), k("RCTRL", "CTRL", 1.25)],
];

export const NAV_ROWS: DrawnKey[][] = [
  [k("INS"), k("HOME", "HOM"), k("PGUP", "PgU")],
  [k("DEL"), k("END"), k("PGDN", "PgD")],
  [k("UPARROW", "↑", 1, 1)],
  [k("LEFTARROW", "←"), k("DOWNARROW", "↓"), k("RIGHTARROW", "→")],
];

export const NUMPAD_ROWS: DrawnKey[][] = [
  [k("KP_NUMLOCK", "NL"), k("KP_SLASH", "/"), k("KP_MULTIPLY", "*"), k("KP_MINUS", "-")],
  [k("KP_HOME", "7"), k("KP_UPARROW", "8"), k("KP_PGUP", "9"), k("KP_PLUS", "+")],
  [k("KP_LEFTARROW", "4"), k("KP_5", "5"), k("KP_RIGHTARROW", "6")],
  [k("KP_END", "1"), k("KP_DOWNARROW", "2"), k("KP_PGDN", "3"), k("KP_ENTER", "↵")],
  [k("KP_INS", "0", 2), k("KP_DEL", ".")],
];

export const MOUSE_KEYS: DrawnKey[] = [
  k("MOUSE1", "M1"), k("MOUSE2", "M2"), k("MWHEELUP", "↑"), k("MWHEELDOWN", "↓"), k("MOUSE3", "M3"),
  k("MOUSE4", "M4"), k("MOUSE5", "M5"),
];

/** Every drawn block as rows, in the order arrow-key navigation walks them. */
export const KEY_BLOCKS: DrawnKey[][][] = [KEYBOARD_ROWS, NAV_ROWS, NUMPAD_ROWS, [MOUSE_KEYS]];

export const keyLabel = (key: DrawnKey) => key.label ?? key.name;

/**
 * The key an arrow press moves to inside one block: left/right along the row (wrapping), up/down to
 * the key of the neighbouring row whose centre is nearest.
 */
export function neighbourKey(rows: DrawnKey[][], name: string, dir: "left" | "right" | "up" | "down"): string | null {
  const centres = rows.map((row) => {
    let x = 0;
    return row.map((key) => {
      x += key.gapBefore ?? 0;
      const w = key.width ?? 1;
      const c = x + w / 2;
      x += w;
      return c;
    });
  });
  for (let r = 0; r < rows.length; r++) {
    const i = rows[r].findIndex((key) => key.name === name);
    if (i < 0) continue;
    const row = rows[r];
    if (dir === "left") return row[(i - 1 + row.length) % row.length].name;
    if (dir === "right") return row[(i + 1) % row.length].name;
    const target = dir === "up" ? r - 1 : r + 1;
    if (target < 0 || target >= rows.length) return null;
    const x = centres[r][i];
    let best = 0;
    centres[target].forEach((c, j) => {
      if (Math.abs(c - x) < Math.abs(centres[target][best] - x)) best = j;
    });
    return rows[target][best].name;
  }
  return null;
}
