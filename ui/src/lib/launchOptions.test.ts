import { describe, expect, it } from "vitest";
import { launchResult, recommendedSelection, selectionFromCurrent, steamFolder, toggleOption } from "./launchOptions";

describe("launch options", () => {
  it("starts with the recommended options in table order", () => {
    expect(launchResult(recommendedSelection())).toBe("-novid -nojoy +exec autoexec +fps_max 0");
  });

  it.each([
    ["-novid -high", ["-novid", "-high"]],
    ["+exec autoexec -novid -tickrate 128", ["-novid", "+exec autoexec", "-tickrate 128"]],
    ["-console", null],
    ["", null],
  ])("Steam's value %j ticks %j", (current, ticked) => {
    expect(selectionFromCurrent(current)).toEqual(ticked);
  });

  it("keeps the order in which options were ticked", () => {
    let s = toggleOption(["-novid"], "-high");
    s = toggleOption(s, "-nojoy");
    s = toggleOption(s, "-high");
    expect(launchResult(s)).toBe("-novid -nojoy");
  });

  it.each([
    [
      "Windows, from the profile folder",
      { install_path: "D:\\SteamLibrary\\steamapps\\common\\Counter-Strike Global Offensive", userdata_cfg_path: "C:\\Program Files (x86)\\Steam\\userdata\\42\\730\\local\\cfg" },
      "C:\\Program Files (x86)\\Steam",
    ],
    [
      "Windows, from the game folder",
      { install_path: "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Counter-Strike Global Offensive", userdata_cfg_path: null },
      "C:\\Program Files (x86)\\Steam",
    ],
    [
      "Linux keeps its separator",
      { install_path: "/home/p/.steam/steam/steamapps/common/Counter-Strike Global Offensive", userdata_cfg_path: "/home/p/.steam/steam/userdata/42/730/local/cfg" },
      "/home/p/.steam/steam",
    ],
    ["too short to hold a Steam folder", { install_path: "C:\\CS2", userdata_cfg_path: null }, null],
  ])("Steam folder: %s", (_name, det, folder) => {
    expect(steamFolder(det)).toBe(folder);
  });
});
