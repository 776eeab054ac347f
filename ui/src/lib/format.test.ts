import { describe, expect, it } from "vitest";
import { formatBackupSize, formatBackupTime } from "./format";

describe("backup rows", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [2150, "2.1 KB"],
    [1048576, "1024.0 KB"],
  ])("size %d → %s", (bytes, text) => {
    expect(formatBackupSize(bytes)).toBe(text);
  });

  it("shows the time in the Russian locale and other values unchanged", () => {
    expect(formatBackupTime("1735689600")).toMatch(/^\d{2}\.\d{2}\.20(24|25),? \d{2}:\d{2}$/);
    for (const text of ["unknown", "0", "-5", ""]) expect(formatBackupTime(text)).toBe(text);
  });
});
