// The Analyzer's sampling loop: one sample at once and then every interval while running;
// during a recording each sample is also recorded, and about every five seconds it is analysed.
import { errorText } from "./errors";
import { bottleneckDue } from "./liveHistory";
import type { BottleneckAnalysis, RealtimeStats } from "./types";

export interface SamplerDeps {
  getRealtimeStats(): Promise<RealtimeStats>;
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
  let running = false;
  // A tick whose calls are still out is not started again: slow answers must not pile up.
  let busy = false;

  async function tick() {
    if (busy) return;
    busy = true;
    try {
      const stats = await d.getRealtimeStats();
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

  return {
    start() {
      if (running) return;
      running = true;
      void tick();
      handle = d.setInterval(() => void tick(), intervalMs);
    },
    stop() {
      running = false;
      if (handle !== null) d.clearInterval(handle);
      handle = null;
    },
    get running() {
      return running;
    },
  };
}
