import { describe, expect, it } from "vitest";
import { resources } from "../i18n/resources";
import { CommandError, describeError, errorKey } from "./errors";
import { ACCESS_LOST } from "./transport";

describe("back-end errors in the user's language", () => {
  it.each([
    ["Backup file not found: /b/autoexec_1.cfg", "backupNotFound"],
    ["localconfig.vdf not found at C:\\Steam\\userdata\\1\\config\\localconfig.vdf", "localconfigNotFound"],
    ["CS2 (app 730) section not found in localconfig.vdf", "appSectionNotFound"],
    ["Restore failed: Permission denied", "restoreFailed"],
    ["Failed to fetch", "offline"],
    ["cs2.exe не найден в указанной папке: D:\\Games", "folderWithoutGame"],
    [ACCESS_LOST, "accessLost"],
    ["Unknown command", null],
    ["Write failed", null],
  ])("%j is %j", (text, key) => {
    expect(errorKey(text)).toBe(key);
  });

  it("every known key has a message in both languages", () => {
    const keys = ["backupNotFound", "restoreFailed", "localconfigNotFound", "appSectionNotFound", "readFailed",
      "writeFailed", "createDirFailed", "noAppData", "folderWithoutGame", "offline", "accessLost", "libraryPathNotText",
      "launchLineBreak"];
    for (const lang of ["en", "ru"] as const) {
      const errors = resources[lang].translation.errors as Record<string, string>;
      for (const key of keys) expect(errors[key], `${lang}.${key}`).toBeTruthy();
    }
  });

  it("keeps the raw text as the detail, and unknown texts as they are", () => {
    const t = (key: string) => `[${key}]`;
    expect(describeError(new CommandError("Backup file not found: /b/x.cfg"), t)).toEqual({
      message: "[errors.backupNotFound]",
      detail: "Backup file not found: /b/x.cfg",
    });
    expect(describeError("Something else", t)).toEqual({ message: "Something else", detail: null });
  });
});
