import { describe, expect, it } from "vitest";
import {
  launchItems, launchResult, recommendedSelection, selectionFromCurrent, splitCurrent, steamFolder, toggleOption,
} from "./launchOptions";

describe("launch options", () => {
  it("starts with the recommended options in table order", () => {
    expect(launchResult(recommendedSelection())).toBe("-novid -nojoy +exec autoexec +fps_max 0");
  });

  it.each([
    ["-novid -high", ["-novid", "-high"]],
    ["+exec autoexec -novid -tickrate 128", ["-novid", "+exec autoexec", "-tickrate 128"]],
    ["-console", null],
    ["", null],
    ["-novidx -highest", null],
  ])("Steam's value %j ticks %j", (current, ticked) => {
    expect(selectionFromCurrent(current)).toEqual(ticked);
  });

  it.each([
    ["-novid -freq 240 +fps_max 0 -high", ["-novid", "+fps_max 0", "-high"], "-freq 240"],
    ["  -threads 4   +exec autoexec  ", ["+exec autoexec"], "-threads 4"],
    ['-novid +exec "my autoexec.cfg" -console', ["-novid"], '+exec "my autoexec.cfg" -console'],
    ["-console +fps_max 240", null, "-console +fps_max 240"],
    ["", null, ""],
  ])("Steam's value %j keeps what the editor does not know", (current, ticked, others) => {
    expect(splitCurrent(current)).toEqual({ ticked, others });
  });

  it("writes the ticked options first, then the others in their order", () => {
    const { ticked, others } = splitCurrent("-freq 240 -novid +cl_interp_ratio 1");
    expect(launchResult(toggleOption(ticked!, "-high"), others)).toBe("-novid -high -freq 240 +cl_interp_ratio 1");
    expect(launchResult([], "  ")).toBe("");
    expect(launchItems('x -a "b c" d')).toEqual(["x", '-a "b c" d']);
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
