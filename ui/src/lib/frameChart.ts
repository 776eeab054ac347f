// The session's frame-time chart, reduced to what fits the drawing: one min/max pair per pixel
// column, so a 50,000-frame session draws as fast as a short one.
export interface FrameChart {
  /** Polyline points in chart units (x right, y down). */
  points: [number, number][];
  /** Red dots: one per column that holds a frame above the stutter threshold. */
  spikes: [number, number][];
  avgY: number;
  thresholdY: number;
  avg: number;
  threshold: number;
  max: number;
}

/**
 * Frame times of every frame but the first (its gap is measured from the start) drawn in
 * width × height, scaled to max(largest value, 1); the average and 2.5 × the average as lines.
 */
export function frameChart(frameTimes: ArrayLike<number>, width: number, height: number): FrameChart | null {
  // The first frame is skipped by offsetting into the column, not by copying it. The loops over
  // the column read it directly: they run once per open, mostly before the optimiser steps in.
  const n = frameTimes.length - 1;
  if (n <= 0) return null;
  const v = (i: number) => frameTimes[i + 1];
  let sum = 0;
  let largest = 0;
  for (let i = 1; i <= n; i++) {
    const x = frameTimes[i];
    sum += x;
    if (x > largest) largest = x;
  }
  const avg = sum / n;
  const threshold = avg * 2.5;
  const scale = Math.max(largest, 1);
  const y = (value: number) => height - (Math.min(Math.max(value, 0), scale) / scale) * height;
  const xOf = (i: number) => (n > 1 ? (i / (n - 1)) * width : width / 2);

  const points: [number, number][] = [];
  const spikes: [number, number][] = [];
  if (n <= width * 2) {
    for (let i = 0; i < n; i++) {
      points.push([xOf(i), y(v(i))]);
      if (v(i) > threshold) spikes.push([xOf(i), y(v(i))]);
    }
  } else {
    // Each pixel column keeps its lowest and highest frame, in the order they occurred, so
    // spikes and dips survive the reduction.
    const columns = Math.max(1, Math.floor(width));
    for (let c = 0; c < columns; c++) {
      const from = Math.floor((c * n) / columns);
      const to = Math.floor(((c + 1) * n) / columns);
      if (to <= from) continue;
      let lo = from;
      let hi = from;
      let loValue = v(from);
      let hiValue = loValue;
      for (let i = from + 1; i < to; i++) {
        const x = frameTimes[i + 1];
        if (x < loValue) {
          lo = i;
          loValue = x;
        }
        if (x > hiValue) {
          hi = i;
          hiValue = x;
        }
      }
      const x = ((c + 0.5) / columns) * width;
      const [first, second] = lo <= hi ? [lo, hi] : [hi, lo];
      points.push([x, y(v(first))]);
      if (second !== first) points.push([x, y(v(second))]);
      if (v(hi) > threshold) spikes.push([x, y(v(hi))]);
    }
  }
  return { points, spikes, avgY: y(avg), thresholdY: y(threshold), avg, threshold, max: largest };
}

/** SVG path text of a polyline, with coordinates rounded to a tenth of a unit. */
export function polylinePath(points: [number, number][]): string {
  let d = "";
  for (let i = 0; i < points.length; i++) {
    const [x, y] = points[i];
    d += `${i === 0 ? "M" : "L"}${Math.round(x * 10) / 10} ${Math.round(y * 10) / 10}`;
  }
  return d;
}
