import { describe, expect, it } from "vitest";
import { OPTIMIZER_CARDS, cardsByCategory, isApplied, optimizerScore, shownStatus } from "./optimizerCards";
import type { OptimizationStatus } from "./types";

const allFalse = Object.fromEntries(OPTIMIZER_CARDS.map((c) => [c.key, false])) as unknown as OptimizationStatus;
const withTrue = (n: number): OptimizationStatus => {
  // HAGS stays "on" (true = not applied) so that exactly n cards count.
  const s = { ...allFalse, hardware_accelerated_gpu_scheduling: true };
  OPTIMIZER_CARDS.filter((c) => c.key !== "hardware_accelerated_gpu_scheduling")
    .slice(0, n)
    .forEach((c) => (s[c.key] = true));
  return s;
};

describe("optimizer cards", () => {
  it("has one card per status key, grouped gpu, hardware, os, network in table order", () => {
    expect(new Set(OPTIMIZER_CARDS.map((c) => c.key)).size).toBe(14);
    expect(cardsByCategory().map((g) => [g.category, g.cards.map((c) => c.key)])).toEqual([
      ["gpu", ["hardware_accelerated_gpu_scheduling", "nvidia_performance_mode", "mpo_disabled"]],
      ["hardware", ["cpu_parking_disabled", "superfetch_disabled"]],
      ["os", [
        "high_performance_power_plan", "game_mode_enabled", "game_bar_disabled", "cs2_high_priority",
        "fullscreen_optimizations_disabled", "timer_resolution_optimized", "mouse_acceleration_disabled",
        "steam_recording_disabled",
      ]],
      ["network", ["nagle_algorithm_disabled"]],
    ]);
  });

  it("counts HAGS as applied when the scheduling is off, every other card when its status is true", () => {
    expect(isApplied("hardware_accelerated_gpu_scheduling", allFalse)).toBe(true);
    expect(isApplied("hardware_accelerated_gpu_scheduling", { ...allFalse, hardware_accelerated_gpu_scheduling: true })).toBe(false);
    expect(isApplied("mpo_disabled", allFalse)).toBe(false);
    expect(isApplied("mpo_disabled", { ...allFalse, mpo_disabled: true })).toBe(true);
  });

  it.each([
    // applied cards → percent, tone, verdict
    [0, 0, "bad", "poor"],
    [6, 43, "bad", "poor"],
    [7, 50, "warn", "partial"],
    [11, 79, "warn", "partial"],
    [12, 86, "good", "good"],
    [14, 100, "good", "good"],
  ])("%d of 14 applied → %d%%", (n, percent, tone, verdict) => {
    const status = n === 14 ? { ...withTrue(13), hardware_accelerated_gpu_scheduling: false } : withTrue(n);
    expect(optimizerScore(status)).toEqual({ applied: n, total: 14, percent, tone, verdict });
  });

  it("scores one of fourteen when every status value is false (HAGS off counts)", () => {
    expect(optimizerScore(allFalse)).toMatchObject({ applied: 1, percent: 7 });
  });

  it("shows no tweak in effect on a machine without Windows settings, HAGS included", () => {
    const mixed = { ...withTrue(3), hardware_accelerated_gpu_scheduling: false };
    expect(optimizerScore(shownStatus(allFalse, false))).toMatchObject({ applied: 0, percent: 0 });
    expect(optimizerScore(shownStatus(mixed, false)).applied).toBe(0);
    expect(shownStatus(mixed, true)).toBe(mixed);
  });
});
