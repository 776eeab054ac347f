// The Analyzer's sampling loop: one sample at once and then every interval while running;
// during a recording each sample is also recorded, and about every five seconds it is analysed.
// Where the back end pushes the samples it keeps that beat itself; else the loop asks each time.
import { errorText } from "./errors";
import { bottleneckDue } from "./liveHistory";
import type { BottleneckAnalysis, RealtimeStats } from "./types";

export interface SamplerDeps {
  getRealtimeStats(): Promise<RealtimeStats>;
  /** Pushed samples until the returned function is called; null where there are none to take. */
  watchRealtimeStats?(
    sample: (stats: RealtimeStats) => void,
    failed: (text: string) => void,
    closed: () => void,
  ): (() => void) | null;
  recordFrame(stats: RealtimeStats): Promise<boolean>;
  analyzeBottleneck(stats: RealtimeStats): Promise<BottleneckAnalysis>;
  isRecording(): boolean;
  now(): number;
  onSample(stats: RealtimeStats): void;
  onStutter(stutter: boolean): void;
  onVerdict(verdict: BottleneckAnalysis): void;
  onError(text: string): void;
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export const SAMPLE_INTERVAL_MS = 1000;
export const PROCESS_INTERVAL_MS = 5000;

export function createLiveSampler(d: SamplerDeps, intervalMs = SAMPLE_INTERVAL_MS) {
  let handle: unknown = null;
  let unwatch: (() => void) | null = null;
  let running = false;
  // A sample whose calls are still out is not followed by another: slow answers must not pile up.
  let busy = false;

  async function take(get: () => Promise<RealtimeStats> | RealtimeStats) {
    if (busy) return;
    busy = true;
    try {
      const stats = await get();
      if (!running) return;
      d.onSample(stats);
      if (d.isRecording()) {
        try {
          const stutter = await d.recordFrame(stats);
          if (running) d.onStutter(stutter);
        } catch (e) {
          if (running) d.onError(errorText(e));
        }
      }
      if (running && bottleneckDue(d.now(), intervalMs)) {
        const verdict = await d.analyzeBottleneck(stats);
        if (running) d.onVerdict(verdict);
      }
    } catch (e) {
      if (running) d.onError(errorText(e));
    } finally {
      busy = false;
    }
  }

  const tick = () => void take(d.getRealtimeStats);
  const poll = () => {
    if (!running || handle !== null) return;
    tick();
    handle = d.setInterval(tick, intervalMs);
  };

  return {
    start() {
      if (running) return;
      running = true;
      unwatch =
        d.watchRealtimeStats?.(
          (stats) => void take(() => stats),
          (text) => running && d.onError(text),
          () => {
            unwatch = null;
            poll();
          },
        ) ?? null;
      if (!unwatch) poll();
    },
    stop() {
      running = false;
      unwatch?.();
      unwatch = null;
      if (handle !== null) d.clearInterval(handle);
      handle = null;
    },
    get running() {
      return running;
    },
  };
}
