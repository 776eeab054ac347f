import { describe, expect, it } from "vitest";
import { isNewerVersion } from "./version";

describe("version comparison", () => {
  it.each([
    ["v0.1.0", true],
    ["0.0.6", true],
    ["1.0.0", true],
    ["0.0.10", true], // numbers, not text
    ["0.0.5", false],
    ["v0.0.5", false],
    ["0.0.4", false],
    ["0.0.50", true],
    ["1.0", false], // two parts: never newer
    ["1.0.0.0", false],
    ["V1.0.0", false],
    ["1.0.0-beta", false],
    [" 1.0.0", false],
    ["", false],
  ])("%s against 0.0.5 → %s", (candidate, newer) => {
    expect(isNewerVersion(candidate, "0.0.5")).toBe(newer);
  });

  it("compares at the first differing position only", () => {
    expect(isNewerVersion("1.0.0", "0.9.9")).toBe(true);
    expect(isNewerVersion("0.9.9", "1.0.0")).toBe(false);
  });
});
