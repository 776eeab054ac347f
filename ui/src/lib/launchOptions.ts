import type { Cs2Detection } from "./types";

export type LaunchGroup = "performance" | "graphics" | "network" | "other";

export type LaunchOptionKey =
  | "novid" | "nojoy" | "execAutoexec" | "fpsMax" | "high" | "threads" | "refresh" | "fullscreen" | "windowed"
  | "forcePreload" | "tickrate" | "thirdParty";

/** One option of the editor; `key` names its description among the page's texts. */
export interface LaunchOption {
  text: string;
  group: LaunchGroup;
  recommended: boolean;
  key: LaunchOptionKey;
}

export const LAUNCH_OPTIONS: LaunchOption[] = [
  { text: "-novid", group: "other", recommended: true, key: "novid" },
  { text: "-nojoy", group: "performance", recommended: true, key: "nojoy" },
  { text: "+exec autoexec", group: "other", recommended: true, key: "execAutoexec" },
  { text: "+fps_max 0", group: "performance", recommended: true, key: "fpsMax" },
  { text: "-high", group: "performance", recommended: false, key: "high" },
  { text: "-threads 8", group: "performance", recommended: false, key: "threads" },
  { text: "-refresh 144", group: "graphics", recommended: false, key: "refresh" },
  { text: "-fullscreen", group: "graphics", recommended: false, key: "fullscreen" },
  { text: "-windowed", group: "graphics", recommended: false, key: "windowed" },
  { text: "+cl_forcepreload 1", group: "performance", recommended: false, key: "forcePreload" },
  { text: "-tickrate 128", group: "network", recommended: false, key: "tickrate" },
  { text: "-allow_third_party_software", group: "other", recommended: false, key: "thirdParty" },
];

/** The order the groups are shown in. */
export const LAUNCH_GROUPS: LaunchGroup[] = ["performance", "graphics", "network", "other"];

export const recommendedSelection = () => LAUNCH_OPTIONS.filter((o) => o.recommended).map((o) => o.text);

/**
 * Steam's value cut into items: a flag ("-x" or "+x") together with the words that follow it up
 * to the next flag, so "-freq 240" and "+exec autoexec" stay whole. Quoted words stay whole.
 */
export function launchItems(current: string): string[] {
  const words = current.match(/"[^"]*"?|[^\s"]+(?:"[^"]*"?)*/g) ?? [];
  const items: string[] = [];
  for (const word of words) {
    const flag = word.startsWith("-") || word.startsWith("+");
    if (flag || items.length === 0) items.push(word);
    else items[items.length - 1] += ` ${word}`;
  }
  return items;
}

/**
 * Steam's value split into the editor's options and everything else. `ticked` holds the known
 * options it contains (table order), or null when none matched, in which case the selection
 * stays as it is; `others` keeps every other item in its order, to be written back after them.
 */
export function splitCurrent(current: string): { ticked: string[] | null; others: string } {
  const items = launchItems(current);
  const known = new Set(LAUNCH_OPTIONS.map((o) => o.text));
  const found = LAUNCH_OPTIONS.filter((o) => items.includes(o.text)).map((o) => o.text);
  return { ticked: found.length > 0 ? found : null, others: items.filter((i) => !known.has(i)).join(" ") };
}

/** The options found in Steam's current value, or null when none matched. */
export function selectionFromCurrent(current: string): string[] | null {
  return splitCurrent(current).ticked;
}

/** Ticks or unticks one option; a newly ticked option goes last. */
export function toggleOption(selection: string[], text: string): string[] {
  return selection.includes(text) ? selection.filter((t) => t !== text) : [...selection, text];
}

/** The ticked options in ticking order, then the options the editor does not know. */
export const launchResult = (selection: string[], others = "") =>
  [...selection, others.trim()].filter((part) => part !== "").join(" ");

/**
 * The Steam folder that holds `userdata`. The profile's own config folder lies at
 * STEAM/userdata/ID/730/local/cfg, which also holds for a game installed in a second library;
 * the game folder (STEAM/steamapps/common/GAME) is the fallback. Parts are joined with the
 * separator the path itself uses, so Linux paths stay Linux paths.
 */
export function steamFolder(det: Pick<Cs2Detection, "install_path" | "userdata_cfg_path">): string | null {
  const fromUserdata = det.userdata_cfg_path ? dropParts(det.userdata_cfg_path, 5) : null;
  if (fromUserdata) return fromUserdata;
  return det.install_path ? dropParts(det.install_path, 3) : null;
}

function dropParts(path: string, count: number): string | null {
  const separator = path.includes("\\") ? "\\" : "/";
  const parts = path.replace(/\\/g, "/").split("/");
  while (parts.length > 1 && parts[parts.length - 1] === "") parts.pop();
  if (parts.length <= count) return null;
  const kept = parts.slice(0, parts.length - count);
  const joined = kept.join(separator);
  return joined === "" ? separator : joined;
}
