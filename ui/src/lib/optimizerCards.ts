// The Optimizer page's fourteen cards, one per key of the status record, and the score.
import type { OptimizationStatus } from "./types";

export type StatusKey = keyof OptimizationStatus;
export type Category = "gpu" | "hardware" | "os" | "network";
export type Flag = "restart" | "admin" | "game";
/** The client functions that apply a tweak. */
export type TweakCommand =
  | "setHighPerformancePowerPlan" | "disableCpuParking" | "enableGameMode" | "disableGameBar" | "setCs2HighPriority"
  | "disableHags" | "setNvidiaPerformanceMode" | "disableFullscreenOptimizations" | "disableSuperfetch"
  | "setTimerResolution" | "disableMouseAcceleration" | "disableMpo" | "disableSteamRecording" | "disableNagleAlgorithm";

export interface OptimizerCard {
  key: StatusKey;
  category: Category;
  command: TweakCommand;
  flags: Flag[];
}

/** In display order within each category. */
export const OPTIMIZER_CARDS: readonly OptimizerCard[] = [
  { key: "high_performance_power_plan", category: "os", command: "setHighPerformancePowerPlan", flags: [] },
  { key: "cpu_parking_disabled", category: "hardware", command: "disableCpuParking", flags: [] },
  { key: "game_mode_enabled", category: "os", command: "enableGameMode", flags: [] },
  { key: "game_bar_disabled", category: "os", command: "disableGameBar", flags: ["restart"] },
  { key: "cs2_high_priority", category: "os", command: "setCs2HighPriority", flags: ["game"] },
  { key: "hardware_accelerated_gpu_scheduling", category: "gpu", command: "disableHags", flags: ["restart", "admin"] },
  { key: "nvidia_performance_mode", category: "gpu", command: "setNvidiaPerformanceMode", flags: [] },
  { key: "fullscreen_optimizations_disabled", category: "os", command: "disableFullscreenOptimizations", flags: [] },
  { key: "superfetch_disabled", category: "hardware", command: "disableSuperfetch", flags: ["admin"] },
  { key: "timer_resolution_optimized", category: "os", command: "setTimerResolution", flags: ["restart", "admin"] },
  { key: "mouse_acceleration_disabled", category: "os", command: "disableMouseAcceleration", flags: [] },
  { key: "mpo_disabled", category: "gpu", command: "disableMpo", flags: ["restart", "admin"] },
  { key: "steam_recording_disabled", category: "os", command: "disableSteamRecording", flags: [] },
  { key: "nagle_algorithm_disabled", category: "network", command: "disableNagleAlgorithm", flags: ["restart", "admin"] },
];

export const CATEGORY_ORDER: readonly Category[] = ["gpu", "hardware", "os", "network"];

export function cardsByCategory(): { category: Category; cards: OptimizerCard[] }[] {
  return CATEGORY_ORDER.map((category) => ({ category, cards: OPTIMIZER_CARDS.filter((c) => c.category === category) }));
}

/** Applied when its status is true, except HAGS: the status says whether the scheduling is on. */
export function isApplied(key: StatusKey, status: OptimizationStatus): boolean {
  return key === "hardware_accelerated_gpu_scheduling" ? !status[key] : status[key];
}

/**
 * What the cards show: on a machine without Windows settings no tweak is in effect, although the
 * back end's all-false record would count HAGS (scheduling "off") as applied.
 */
export function shownStatus(status: OptimizationStatus, windowsSettings: boolean): OptimizationStatus {
  if (windowsSettings) return status;
  const none = Object.fromEntries(Object.keys(status).map((k) => [k, false])) as unknown as OptimizationStatus;
  return { ...none, hardware_accelerated_gpu_scheduling: true };
}

export interface OptimizerScore {
  applied: number;
  total: number;
  percent: number;
  tone: "good" | "warn" | "bad";
  verdict: "good" | "partial" | "poor";
}

export function optimizerScore(status: OptimizationStatus): OptimizerScore {
  const total = OPTIMIZER_CARDS.length;
  const applied = OPTIMIZER_CARDS.filter((c) => isApplied(c.key, status)).length;
  const percent = Math.round((applied / total) * 100);
  if (percent >= 80) return { applied, total, percent, tone: "good", verdict: "good" };
  if (percent >= 50) return { applied, total, percent, tone: "warn", verdict: "partial" };
  return { applied, total, percent, tone: "bad", verdict: "poor" };
}
