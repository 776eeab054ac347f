// "What to do": which optimizer settings help against the stutters a session recorded.
import type { Lang } from "./language";

/** Optimizer status keys that help against each cause, in order. */
const PLAN_MAP: [cause: string, keys: string[]][] = [
  ["os_jitter", ["timer_resolution_optimized", "cpu_parking_disabled", "high_performance_power_plan", "mpo_disabled"]],
  ["cpu_spike", ["cpu_parking_disabled", "cs2_high_priority", "game_mode_enabled", "game_bar_disabled", "steam_recording_disabled"]],
  ["gpu_stall", ["hardware_accelerated_gpu_scheduling", "nvidia_performance_mode", "fullscreen_optimizations_disabled", "mpo_disabled"]],
  ["ssd_io_stall", ["superfetch_disabled"]],
  ["os_background", ["superfetch_disabled", "game_mode_enabled", "steam_recording_disabled"]],
  ["pagefile_hit", ["superfetch_disabled", "game_mode_enabled"]],
  ["vram_pressure", ["hardware_accelerated_gpu_scheduling"]],
  ["starter", ["superfetch_disabled", "timer_resolution_optimized"]],
];

const KEY_NAMES: Record<string, { ru: string; en: string }> = {
  timer_resolution_optimized: { ru: "Таймер 0.5 мс", en: "0.5 ms timer" },
  cpu_parking_disabled: { ru: "Отключить парковку ядер", en: "Disable core parking" },
  high_performance_power_plan: { ru: "Максимальная производительность", en: "Ultimate Performance power plan" },
  cs2_high_priority: { ru: "Высокий приоритет CS2", en: "High priority for CS2" },
  game_mode_enabled: { ru: "Игровой режим Windows", en: "Windows Game Mode" },
  game_bar_disabled: { ru: "Отключить Game Bar", en: "Disable Game Bar" },
  hardware_accelerated_gpu_scheduling: { ru: "Отключить HAGS", en: "Disable HAGS" },
  nvidia_performance_mode: { ru: "NVIDIA Максимальная производительность", en: "NVIDIA maximum performance" },
  fullscreen_optimizations_disabled: { ru: "Отключить Fullscreen Optimizations", en: "Disable Fullscreen Optimizations" },
  superfetch_disabled: { ru: "Отключить SysMain", en: "Disable SysMain" },
  mpo_disabled: { ru: "Отключить MPO (Multi-Plane Overlay)", en: "Disable MPO (Multi-Plane Overlay)" },
  steam_recording_disabled: { ru: "Отключить Steam Game Recording", en: "Disable Steam Game Recording" },
};

export interface PlanStep {
  key: string;
  score: number;
}

/**
 * Every status key of a cause that occurred gains that cause's count; keys by descending score,
 * ties in the order they first appeared (walking the causes in the map's order).
 */
export function actionPlan(causes: Record<string, number>): PlanStep[] {
  const scores = new Map<string, number>();
  for (const [cause, keys] of PLAN_MAP) {
    const n = causes[cause] ?? 0;
    if (!(n > 0)) continue;
    for (const key of keys) scores.set(key, (scores.get(key) ?? 0) + n);
  }
  // Array.prototype.sort is stable, so equal scores keep first-appearance order.
  return [...scores].map(([key, score]) => ({ key, score })).sort((a, b) => b.score - a.score);
}

export function planKeyName(key: string, lang: Lang): string {
  return KEY_NAMES[key]?.[lang] ?? key;
}
