import { describe, expect, it } from "vitest";
import { DEFAULT_CROSSHAIR, type CrosshairParams } from "./crosshair";
import { crosshairBytes, decodeCrosshair, encodeCrosshair, SHARE_ALPHABET } from "./crosshairCode";

const PUBLISHED = "CSGO-rUuMj-MY8W3-85qXc-xVDi5-L9ksF";
const withDefaultRgb = (p: CrosshairParams) => ({ ...p, colorR: 255, colorG: 140, colorB: 0 });

describe("our share code", () => {
  it.each<[string, Partial<CrosshairParams>]>([
    ["the defaults", {}],
    ["gap −3", { gap: -3 }],
    ["every flag on", { dot: true, tStyle: true, useAlpha: true, outline: true, style: 5, outlineThickness: 1.5 }],
    ["every flag off", { dot: false, tStyle: false, useAlpha: false, outline: false, style: 0, alpha: 0 }],
    ["large values", { size: 10, gap: 10, thickness: 5, alpha: 255, fixedCrosshairGap: -2, color: 5, colorR: 1 }],
  ])("round trips %s (custom RGB comes back as the defaults)", (_name, over) => {
    const p = { ...DEFAULT_CROSSHAIR, ...over };
    const code = encodeCrosshair(p);
    expect(code).toMatch(/^CSGO(-[A-Za-z2-9]{5}){7}$/);
    const back = decodeCrosshair(code)!;
    // Negative fixed gap wraps like every byte; the rest comes back exactly.
    const expected = over.fixedCrosshairGap === -2 ? { ...withDefaultRgb(p), fixedCrosshairGap: 23.6 } : withDefaultRgb(p);
    expect(back).toEqual(expected);
  });

  it("stores gap −3 as 70", () => {
    expect(crosshairBytes({ ...DEFAULT_CROSSHAIR, gap: -3 })[1]).toBe(70);
  });

  it("accepts the code without the prefix or dashes, and with O", () => {
    const code = encodeCrosshair(DEFAULT_CROSSHAIR);
    expect(decodeCrosshair(code.slice(5).replace(/-/g, ""))).toEqual(decodeCrosshair(code));
    expect(decodeCrosshair("CSGO" + code.slice(5))).toEqual(decodeCrosshair(code));
    expect(SHARE_ALPHABET).toContain("O");
    expect(decodeCrosshair("CSGO-" + "O".repeat(35))).not.toBeNull();
  });

  it.each([
    ["34 characters", "CSGO-" + "A".repeat(34)],
    ["36 characters", "CSGO-" + "A".repeat(36)],
    ...["0", "1", "I", "l", "g"].map((c) => [`the character ${c}`, "CSGO-" + c + "A".repeat(34)]),
    ["empty", ""],
  ])("rejects %s", (_n, code) => expect(decodeCrosshair(code)).toBeNull());
});

describe("published 25-character codes", () => {
  it("decode to their parameters", () => {
    expect(decodeCrosshair(PUBLISHED)).toEqual({
      style: 5, dot: true, color: 5, colorR: 0, colorG: 255, colorB: 255, alpha: 255, useAlpha: true,
      size: 2.5, gap: -2.6, thickness: 0.5, fixedCrosshairGap: 3, outline: false, outlineThickness: 0, tStyle: false,
    });
  });

  it("are refused when the checksum does not match", () => {
    // Changing the most significant character changes the high bytes, not the checksum byte's sum.
    const tampered = PUBLISHED.slice(0, -1) + (PUBLISHED.endsWith("F") ? "G" : "F");
    expect(decodeCrosshair(tampered)).toBeNull();
    const tampered2 = "CSGO-s" + PUBLISHED.slice(6);
    expect(decodeCrosshair(tampered2)).toBeNull();
  });
});
