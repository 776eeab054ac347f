// The session timeline: each frame a slice at elapsed / duration, one second wide (at least
// 0.5 % of the width). Long sessions are gathered into slots of that minimum width, each
// showing its heaviest frame, so the drawing stays a few hundred shapes at any length.
import type { SessionColumns } from "./types";

export interface TimelineSlice {
  /** Left edge and width, in percent of the timeline. */
  left: number;
  width: number;
  cpu: number;
  gpu: number | null;
  disk: number;
}

export const MIN_SLICE_PERCENT = 0.5;
const SLOTS = 100 / MIN_SLICE_PERCENT;

export function timelineSlices(columns: SessionColumns, durationMs: number): TimelineSlice[] {
  const { elapsed_ms: elapsed, cpu_pct: cpu, gpu_pct: gpu, disk_read_mbps: disk } = columns;
  const n = elapsed.length;
  if (n === 0) return [];
  const duration = Math.max(durationMs, 1);
  const width = Math.max((1000 / duration) * 100, MIN_SLICE_PERCENT);
  const share = (i: number) => Math.min(Math.max(elapsed[i] / duration, 0), 1);
  const slices: TimelineSlice[] = [];
  if (n <= SLOTS) {
    for (let i = 0; i < n; i++) slices.push({ left: Math.min(share(i) * 100, 100 - width), width, cpu: cpu[i], gpu: gpu[i], disk: disk[i] });
    return slices;
  }
  const slots: (TimelineSlice | undefined)[] = new Array(SLOTS);
  for (let i = 0; i < n; i++) {
    const k = Math.min(SLOTS - 1, Math.floor((share(i) * 100) / MIN_SLICE_PERCENT));
    const s = slots[k];
    if (!s) {
      slots[k] = { left: k * MIN_SLICE_PERCENT, width, cpu: cpu[i], gpu: gpu[i], disk: disk[i] };
    } else {
      if (cpu[i] > s.cpu) s.cpu = cpu[i];
      const g = gpu[i];
      if (g !== null) s.gpu = Math.max(s.gpu ?? 0, g);
      if (disk[i] > s.disk) s.disk = disk[i];
    }
  }
  for (const s of slots) if (s) slices.push(s);
  return slices;
}

export const cpuSliceColor = (p: number) => (p > 90 ? "#ef4444" : p > 75 ? "#f97316" : "#22c55e");
export const gpuSliceColor = (p: number) => (p > 90 ? "#ef4444" : p > 75 ? "#f97316" : "#3b82f6");
export const diskSliceColor = (mbps: number) => (mbps > 200 ? "#ef4444" : mbps > 80 ? "#a855f7" : "#6366f1");
