import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CommandError } from "./errors";
import { createLiveSampler, type SamplerDeps } from "./liveSampler";
import type { BottleneckAnalysis, RealtimeStats } from "./types";

const stats = { cpu_usage_percent: 10 } as RealtimeStats;
const verdict = { bottleneck: "balanced" } as BottleneckAnalysis;

function setup(recording = false, start = 1_700_000_000_500) {
  const calls: string[] = [];
  const events: string[] = [];
  let fail = false;
  const d: SamplerDeps = {
    getRealtimeStats: async () => {
      calls.push("stats");
      if (fail) throw new CommandError("poisoned lock: another task failed inside");
      return stats;
    },
    recordFrame: async () => (calls.push("record"), true),
    analyzeBottleneck: async () => (calls.push("bottleneck"), verdict),
    isRecording: () => recording,
    now: () => Date.now(),
    onSample: () => events.push("sample"),
    onStutter: (s) => events.push(`stutter:${s}`),
    onVerdict: () => events.push("verdict"),
    onError: (t) => events.push(`error:${t}`),
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
  };
  vi.setSystemTime(start);
  return { sampler: createLiveSampler(d), d, calls, events, failNext: () => (fail = true) };
}

describe("live sampling", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("samples at once and every second, analyses about every five seconds, and stops when asked", async () => {
    const { sampler, calls } = setup();
    sampler.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(["stats", "bottleneck"]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(calls.filter((c) => c === "stats")).toHaveLength(11);
    // Ticks at 0.5, 1.5 … 10.5 s; those at 0.5, 5.5 and 10.5 s fall in a five-second window's first second.
    expect(calls.filter((c) => c === "bottleneck")).toHaveLength(3);
    sampler.stop();
    const before = calls.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(calls).toHaveLength(before);
  });

  it("records each sample while recording and reports the stutter flag", async () => {
    const { sampler, calls, events } = setup(true, 1_700_000_001_000);
    sampler.start();
    await vi.advanceTimersByTimeAsync(1000);
    expect(calls).toEqual(["stats", "record", "stats", "record"]);
    expect(events).toEqual(["sample", "stutter:true", "sample", "stutter:true"]);
    sampler.stop();
  });

  it("takes pushed samples where the back end pushes them, and polls once the stream is closed for good", async () => {
    const { d, calls, events } = setup(true, 1_700_000_001_000);
    let push: ((s: RealtimeStats) => void) | null = null;
    let fail: ((text: string) => void) | null = null;
    let close: (() => void) | null = null;
    let held = 0;
    d.watchRealtimeStats = (sample, failed, closed) => {
      held++;
      [push, fail, close] = [sample, failed, closed];
      return () => held--;
    };
    const sampler = createLiveSampler(d);
    sampler.start();
    await vi.advanceTimersByTimeAsync(3000);
    expect(calls).toEqual([]); // nothing asked: the stream keeps the beat
    push!(stats);
    await vi.advanceTimersByTimeAsync(0);
    fail!("no statistics");
    push!(stats);
    push!(stats); // arrives while the one before is still being recorded: dropped
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(["record", "record"]);
    expect(events).toEqual(["sample", "stutter:true", "error:no statistics", "sample", "stutter:true"]);
    close!();
    await vi.advanceTimersByTimeAsync(1000);
    expect(calls.filter((c) => c === "stats")).toHaveLength(2);
    sampler.stop();
    await vi.advanceTimersByTimeAsync(5000);
    expect(calls.filter((c) => c === "stats")).toHaveLength(2);

    const again = createLiveSampler(d);
    again.start();
    expect(held).toBe(2);
    again.stop();
    expect(held).toBe(1); // the first stream was closed by the server, not let go
  });

  it("reports an error and keeps sampling; nothing arrives after stop", async () => {
    const { sampler, events, failNext } = setup();
    failNext();
    sampler.start();
    await vi.advanceTimersByTimeAsync(2000);
    expect(events).toEqual(Array(3).fill("error:poisoned lock: another task failed inside"));
    sampler.stop();
    expect(sampler.running).toBe(false);
  });
});
