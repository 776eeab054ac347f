// Crosshair share codes. Our own form is nine bytes in 35 base-57 digits; the game's published
// 25-character codes (18 bytes with a checksum) are read as well, so codes copied from pro
// pages can be imported. Encoding always writes our own form.
import { DEFAULT_CROSSHAIR, type CrosshairParams } from "./crosshair";

export const SHARE_ALPHABET = "ABCDEFGHJKLMNOPQRSTUVWXYZabcdefhijkmnopqrstuvwxyz23456789";
const BASE = BigInt(SHARE_ALPHABET.length);
const OWN_DIGITS = 35;
const GAME_DIGITS = 25;

const byte = (n: number) => ((Math.round(n) % 256) + 256) % 256;
const bit = (on: boolean, shift: number) => (on ? 1 << shift : 0);

/** The nine bytes of our form, b0 first. */
export function crosshairBytes(p: CrosshairParams): number[] {
  return [
    0,
    byte(p.gap * 10 + 100),
    byte(p.size * 10),
    byte(p.thickness * 10),
    byte(p.alpha),
    byte((p.style & 7) | bit(p.dot, 3) | bit(p.tStyle, 4) | bit(p.useAlpha, 5) | bit(p.outline, 6)),
    byte(p.color),
    byte(p.outlineThickness * 10),
    byte(p.fixedCrosshairGap * 10),
  ];
}

/** "CSGO-" and seven groups of five, least significant digit first. */
export function encodeCrosshair(p: CrosshairParams): string {
  let value = 0n;
  const bytes = crosshairBytes(p);
  for (let i = bytes.length - 1; i >= 0; i--) value = (value << 8n) | BigInt(bytes[i]);
  let digits = "";
  for (let i = 0; i < OWN_DIGITS; i++) {
    digits += SHARE_ALPHABET[Number(value % BASE)];
    value /= BASE;
  }
  const groups = digits.match(/.{5}/g)!;
  return "CSGO-" + groups.join("-");
}

/** The code's digits without the prefix and dashes. */
function digitsOf(code: string): string {
  let s = code.trim();
  if (s.startsWith("CSGO")) s = s.slice(4);
  return s.replace(/-/g, "");
}

/** The digits as one number, the first digit least significant; null on a foreign character. */
function valueOf(digits: string): bigint | null {
  let value = 0n;
  for (let i = digits.length - 1; i >= 0; i--) {
    const d = SHARE_ALPHABET.indexOf(digits[i]);
    if (d < 0) return null;
    value = value * BASE + BigInt(d);
  }
  return value;
}

function decodeOwn(value: bigint): CrosshairParams {
  const b: number[] = [];
  for (let i = 0; i < 9; i++) {
    b.push(Number(value & 0xffn));
    value >>= 8n;
  }
  return {
    style: b[5] & 7,
    dot: (b[5] & 8) !== 0,
    tStyle: (b[5] & 16) !== 0,
    useAlpha: (b[5] & 32) !== 0,
    outline: (b[5] & 64) !== 0,
    gap: (b[1] - 100) / 10,
    size: b[2] / 10,
    thickness: b[3] / 10,
    alpha: b[4],
    color: b[6],
    outlineThickness: b[7] / 10,
    fixedCrosshairGap: b[8] / 10,
    colorR: DEFAULT_CROSSHAIR.colorR,
    colorG: DEFAULT_CROSSHAIR.colorG,
    colorB: DEFAULT_CROSSHAIR.colorB,
  };
}

const int8 = (n: number) => (n > 127 ? n - 256 : n);

/** The 18 big-endian bytes of a published code, or null when the checksum does not match. */
export function gameCodeBytes(value: bigint): number[] | null {
  const b: number[] = new Array(18);
  for (let i = 17; i >= 0; i--) {
    b[i] = Number(value & 0xffn);
    value >>= 8n;
  }
  if (value !== 0n) return null;
  let sum = 0;
  for (let i = 1; i < 18; i++) sum += b[i];
  return sum % 256 === b[0] ? b : null;
}

function decodeGame(b: number[]): CrosshairParams | null {
  if (b[1] !== 1) return null;
  return {
    gap: int8(b[2]) / 10,
    outlineThickness: b[3] / 2,
    colorR: b[4],
    colorG: b[5],
    colorB: b[6],
    alpha: b[7],
    fixedCrosshairGap: int8(b[9]) / 10,
    color: b[10] & 7,
    outline: (b[10] & 8) !== 0,
    thickness: b[12] / 10,
    style: (b[13] >> 1) & 7,
    dot: (b[13] & 16) !== 0,
    useAlpha: (b[13] & 64) !== 0,
    tStyle: (b[13] & 128) !== 0,
    size: b[14] / 10,
  };
}

/** The parameters a share code holds (either form), or null when it is not a valid code. */
export function decodeCrosshair(code: string): CrosshairParams | null {
  const digits = digitsOf(code);
  if (digits.length !== OWN_DIGITS && digits.length !== GAME_DIGITS) return null;
  const value = valueOf(digits);
  if (value === null) return null;
  if (digits.length === OWN_DIGITS) return decodeOwn(value);
  const bytes = gameCodeBytes(value);
  return bytes ? decodeGame(bytes) : null;
}
