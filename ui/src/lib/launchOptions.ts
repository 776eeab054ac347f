import type { Cs2Detection } from "./types";

export type LaunchGroup = "performance" | "graphics" | "network" | "other";

export interface LaunchOption {
  text: string;
  group: LaunchGroup;
  recommended: boolean;
  description: string;
}

export const LAUNCH_OPTIONS: LaunchOption[] = [
  { text: "-novid", group: "other", recommended: true, description: "Пропустить вступительный видеоролик Valve" },
  { text: "-nojoy", group: "performance", recommended: true, description: "Отключить поддержку джойстика (меньше CPU)" },
  { text: "+exec autoexec", group: "other", recommended: true, description: "Автозапуск autoexec.cfg при старте CS2" },
  { text: "+fps_max 0", group: "performance", recommended: true, description: "Снять лимит FPS в игре" },
  { text: "-high", group: "performance", recommended: false, description: "Высокий приоритет процесса cs2.exe" },
  { text: "-threads 8", group: "performance", recommended: false, description: "Количество рабочих потоков (подберите сами)" },
  { text: "-refresh 144", group: "graphics", recommended: false, description: "Принудительная частота обновления (замените на свою)" },
  { text: "-fullscreen", group: "graphics", recommended: false, description: "Запуск в полноэкранном режиме" },
  { text: "-windowed", group: "graphics", recommended: false, description: "Запуск в оконном режиме" },
  { text: "+cl_forcepreload 1", group: "performance", recommended: false, description: "Предзагрузить все модели/текстуры" },
  { text: "-tickrate 128", group: "network", recommended: false, description: "Tickrate для офлайн-серверов (128 tick)" },
  { text: "-allow_third_party_software", group: "other", recommended: false, description: "Разрешить сторонний оверлей (для Overwolf и др.)" },
];

export const LAUNCH_GROUPS: { id: LaunchGroup; label: string }[] = [
  { id: "performance", label: "Производительность" },
  { id: "graphics", label: "Графика" },
  { id: "network", label: "Сеть" },
  { id: "other", label: "Прочее" },
];

export const recommendedSelection = () => LAUNCH_OPTIONS.filter((o) => o.recommended).map((o) => o.text);

/**
 * The options found in Steam's current value (plain substring test, table order), or null when
 * none matched, in which case the selection stays as it is.
 */
export function selectionFromCurrent(current: string): string[] | null {
  if (current === "") return null;
  const found = LAUNCH_OPTIONS.filter((o) => current.includes(o.text)).map((o) => o.text);
  return found.length > 0 ? found : null;
}

/** Ticks or unticks one option; a newly ticked option goes last. */
export function toggleOption(selection: string[], text: string): string[] {
  return selection.includes(text) ? selection.filter((t) => t !== text) : [...selection, text];
}

export const launchResult = (selection: string[]) => selection.join(" ");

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
