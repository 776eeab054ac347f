// The session timeline: each frame a slice at elapsed / duration, one second wide (at least
// 0.5 % of the width). Long sessions are gathered into slots of that minimum width, each
// showing its heaviest frame, so the drawing stays a few hundred shapes at any length.
import type { SessionFrame } from "./types";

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

export function timelineSlices(frames: SessionFrame[], durationMs: number): TimelineSlice[] {
  if (frames.length === 0) return [];
  const duration = Math.max(durationMs, 1);
  const width = Math.max((1000 / duration) * 100, MIN_SLICE_PERCENT);
  const place = (f: SessionFrame) => Math.min(Math.max((f.elapsed_ms / duration) * 100, 0), 100 - width);
  if (frames.length <= SLOTS) {
    return frames.map((f) => ({ left: place(f), width, cpu: f.cpu_pct, gpu: f.gpu_pct, disk: f.disk_read_mbps }));
  }
  const slots = new Map<number, TimelineSlice>();
  for (const f of frames) {
    const i = Math.min(SLOTS - 1, Math.floor((Math.min(Math.max(f.elapsed_ms / duration, 0), 1) * 100) / MIN_SLICE_PERCENT));
    const s = slots.get(i);
    if (!s) {
      slots.set(i, { left: i * MIN_SLICE_PERCENT, width: Math.max(width, MIN_SLICE_PERCENT), cpu: f.cpu_pct, gpu: f.gpu_pct, disk: f.disk_read_mbps });
    } else {
      s.cpu = Math.max(s.cpu, f.cpu_pct);
      s.gpu = f.gpu_pct === null ? s.gpu : Math.max(s.gpu ?? 0, f.gpu_pct);
      s.disk = Math.max(s.disk, f.disk_read_mbps);
    }
  }
  return [...slots.values()].sort((a, b) => a.left - b.left);
}

export const cpuSliceColor = (p: number) => (p > 90 ? "#ef4444" : p > 75 ? "#f97316" : "#22c55e");
export const gpuSliceColor = (p: number) => (p > 90 ? "#ef4444" : p > 75 ? "#f97316" : "#3b82f6");
export const diskSliceColor = (mbps: number) => (mbps > 200 ? "#ef4444" : mbps > 80 ? "#a855f7" : "#6366f1");
