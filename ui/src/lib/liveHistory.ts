// The Analyzer's live history: the last 60 samples of CPU, GPU, memory and disk read, with
// their timestamps. Kept as plain arrays so the small charts can draw them directly.
import type { RealtimeStats } from "./types";

export const HISTORY_LENGTH = 60;

export interface LiveHistory {
  cpu: number[];
  gpu: number[];
  ram: number[];
  disk: number[];
  time: number[];
}

export const emptyHistory = (): LiveHistory => ({ cpu: [], gpu: [], ram: [], disk: [], time: [] });

const keepLast = (list: number[], value: number) => {
  const next = list.length >= HISTORY_LENGTH ? list.slice(list.length - HISTORY_LENGTH + 1) : list.slice();
  next.push(value);
  return next;
};

/** A new history with the sample appended; an absent GPU load is stored as 0. */
export function pushSample(h: LiveHistory, s: RealtimeStats): LiveHistory {
  return {
    cpu: keepLast(h.cpu, s.cpu_usage_percent),
    gpu: keepLast(h.gpu, s.gpu_usage_percent ?? 0),
    ram: keepLast(h.ram, s.ram_usage_percent),
    disk: keepLast(h.disk, s.disk_read_mbps),
    time: keepLast(h.time, s.timestamp_ms),
  };
}

/** The polyline of a small chart: values mapped into width × height, the value axis 0..max. */
export function sparkPoints(values: number[], width: number, height: number, max: number): [number, number][] {
  const n = values.length;
  if (n === 0) return [];
  const step = n > 1 ? width / (n - 1) : 0;
  return values.map((v, i) => {
    const clamped = Math.min(Math.max(Number.isFinite(v) ? v : 0, 0), max);
    return [n > 1 ? i * step : width, height - (clamped / max) * height];
  });
}

/** Bar colour by load: red above 90 %, orange above 75 %, yellow above 50 %, else the bar's own. */
export function loadColor(percent: number, own: string): string {
  if (percent > 90) return "#ef4444";
  if (percent > 75) return "#f97316";
  if (percent > 50) return "#eab308";
  return own;
}

export const clampPercent = (p: number) => Math.min(100, Math.max(0, Number.isFinite(p) ? p : 0));

/** Whether this tick also asks for the bottleneck verdict (about once every five seconds). */
export const bottleneckDue = (nowMs: number, intervalMs: number) => nowMs % 5000 < intervalMs;
