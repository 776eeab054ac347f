import { describe, expect, it } from "vitest";
import { formatNumberBox, parseNumberBox } from "./numberBox";

describe("the number box", () => {
  const sens = { min: 0.1, max: 10, step: 0.05 };
  it.each([
    ["2,35", 2.35],
    ["2.35", 2.35],
    [" 2.37 ", 2.35],
    ["2.38", 2.4],
    ["abc", 1.5],
    ["", 1.5],
    ["2,3,5", 1.5],
    ["50", 10],
    ["-1", 0.1],
    ["0.1", 0.1],
  ])("%j with step 0.05 → %s", (text, value) => expect(parseNumberBox(text, sens, 1.5)).toBe(value));

  it.each([
    ["0.0125", { min: 0.01, max: 0.1, step: 0.005 }, 0.015],
    ["-3.3", { min: -10, max: 10, step: 0.5 }, -3.5],
    ["1234", { min: 100, max: 32000, step: 50 }, 1250],
    ["200", { min: 0, max: 255, step: 1 }, 200],
  ])("%j rounds to its step", (text, range, value) => expect(parseNumberBox(text, range, 0)).toBe(value));

  it("shows as many decimals as the step", () => {
    expect(formatNumberBox(0.30000000000000004, 0.05)).toBe("0.3");
    expect(formatNumberBox(0.015, 0.005)).toBe("0.015");
  });
});
