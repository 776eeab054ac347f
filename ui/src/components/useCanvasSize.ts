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
