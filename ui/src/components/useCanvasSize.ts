import { useLayoutEffect, useState, type RefObject } from "react";

/** A canvas's size in CSS pixels and the device pixel ratio, kept current as it is resized. */
export interface CanvasSize {
  w: number;
  h: number;
  ratio: number;
}

export function useCanvasSize(ref: RefObject<HTMLCanvasElement | null>): CanvasSize | null {
  const [size, setSize] = useState<CanvasSize | null>(null);
  useLayoutEffect(() => {
    const canvas = ref.current;
    if (!canvas) return;
    const measure = () => {
      const r = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      // The same size keeps the same object, so drawing effects do not run again for nothing.
      setSize((old) => (old && old.w === r.width && old.h === r.height && old.ratio === ratio ? old : { w: r.width, h: r.height, ratio }));
    };
    measure();
    const watch = new ResizeObserver(measure);
    watch.observe(canvas);
    return () => watch.disconnect();
  }, [ref]);
  return size;
}

/**
 * The canvas's 2D context, its backing store sized to `size` in device pixels and cleared, with
 * that pixel size; null while the canvas cannot be drawn (not mounted or not laid out yet).
 */
export function clearedCanvas(canvas: HTMLCanvasElement | null, size: CanvasSize | null) {
  const ctx = canvas?.getContext("2d");
  if (!canvas || !ctx || !size || size.w === 0) return null;
  const pw = Math.round(size.w * size.ratio);
  const ph = Math.round(size.h * size.ratio);
  if (canvas.width !== pw || canvas.height !== ph) {
    canvas.width = pw;
    canvas.height = ph;
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, pw, ph);
  return { ctx, pw, ph };
}
