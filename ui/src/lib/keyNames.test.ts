import { describe, expect, it } from "vitest";
import {
  KEY_BLOCKS, keyNameFromCode, keyNameFromMouseButton, keyNameFromWheel, KEYBOARD_ROWS, neighbourKey,
} from "./keyNames";

describe("key names from key events", () => {
  it.each([
    ["KeyW", "W"], ["KeyA", "A"], ["Digit1", "1"], ["Digit0", "0"],
    ["ShiftLeft", "SHIFT"], ["ShiftRight", "RSHIFT"], ["ControlLeft", "CTRL"], ["ControlRight", "RCTRL"],
    ["AltLeft", "ALT"], ["AltRight", "RALT"], ["Space", "SPACE"], ["Enter", "ENTER"], ["Escape", "ESCAPE"],
    ["Backspace", "BACKSPACE"], ["Tab", "TAB"], ["CapsLock", "CAPSLOCK"], ["Delete", "DEL"], ["Insert", "INS"],
    ["PageUp", "PGUP"], ["PageDown", "PGDN"], ["Home", "HOME"], ["End", "END"],
    ["F1", "F1"], ["F12", "F12"], ["ArrowUp", "UPARROW"], ["ArrowLeft", "LEFTARROW"],
    ["Numpad5", "KP_5"], ["Numpad7", "KP_HOME"], ["Numpad0", "KP_INS"], ["NumpadAdd", "KP_PLUS"],
    ["NumpadSubtract", "KP_MINUS"], ["NumpadEnter", "KP_ENTER"], ["NumpadDecimal", "KP_DEL"],
    ["Minus", "-"], ["BracketLeft", "["], ["Backquote", "`"], ["Semicolon", ";"], ["Slash", "/"],
    ["F13", "F13"], ["IntlBackslash", "INTLBACKSLASH"],
  ])("%s → %s", (code, name) => {
    expect(keyNameFromCode(code)).toBe(name);
  });

  it("names mouse buttons and wheel turns", () => {
    expect([0, 1, 2, 3, 4, 5].map(keyNameFromMouseButton)).toEqual(["MOUSE1", "MOUSE3", "MOUSE2", "MOUSE4", "MOUSE5", null]);
    expect([keyNameFromWheel(-100), keyNameFromWheel(53), keyNameFromWheel(0)]).toEqual(["MWHEELUP", "MWHEELDOWN", null]);
  });

  it("captures only names that are drawn", () => {
    const drawn = new Set(KEY_BLOCKS.flat(2).map((k) => k.name));
    const codes = [
      "Backquote", "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote", "Comma",
      "Period", "Slash", "NumLock", "NumpadDivide", "NumpadMultiply", ...Array.from({ length: 10 }, (_, i) => `Numpad${i}`),
      "NumpadDecimal", "NumpadEnter", "NumpadAdd", "NumpadSubtract", "CapsLock",
    ];
    expect(codes.map(keyNameFromCode).filter((n) => !drawn.has(n))).toEqual([]);
  });
});

describe("arrow navigation on the drawn keyboard", () => {
  it.each([
    ["W", "right", "E"], ["W", "down", "S"], ["S", "up", "W"], ["ESCAPE", "left", "F12"],
    ["SPACE", "up", "V"], ["ESCAPE", "up", null],
  ] as const)("%s %s → %s", (from, dir, to) => {
    expect(neighbourKey(KEYBOARD_ROWS, from, dir)).toBe(to);
  });
});
