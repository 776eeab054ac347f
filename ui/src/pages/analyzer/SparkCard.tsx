import { useEffect, useRef, type ReactNode } from "react";
import { clearedCanvas, useCanvasSize } from "../../components/useCanvasSize";
import { sparkPoints, type LiveHistory } from "../../lib/liveHistory";
import { useLiveSampleStore } from "../../stores/liveSample";

const W = 120;
const H = 50;
const GRID = [25, 50, 75];
/** Radius of the last point's mark, in CSS pixels. */
const MARK = 2.5;

/** A live card: the current value, a few details and the last minute as a 120 × 50 line. */
// The line follows the store on its own, so a new sample redraws it without the card's texts.
export function SparkCard({
  title, value, details, line, max, color, chartLabel, icon,
}: {
  title: string;
  value: string;
  details: ReactNode[];
  /** Which of the live history's arrays the line draws. */
  line: (h: LiveHistory) => number[];
  max: number;
  color: string;
  chartLabel: string;
  icon: ReactNode;
}) {
  // The page column stops growing at 1024 px, so a card stays about 230 px wide on any window:
  // the line goes under the figures, never beside them where it would squeeze them into wraps.
  return (
    <div className="panel flex flex-col gap-3 p-4" data-testid="live-card">
      <div className="min-w-0">
        <div className="flex items-center gap-2 text-xs font-medium text-muted-foreground">
          {icon}
          {title}
        </div>
        <div className="mt-1.5 font-mono text-2xl font-bold tabular-nums" data-testid="live-value">
          {value}
        </div>
        <div className="mt-1 space-y-0.5 text-[11px] text-muted-foreground">
          {details.filter(Boolean).map((d, i) => (
            <div key={i}>{d}</div>
          ))}
        </div>
      </div>
      <SparkLine line={line} max={max} color={color} label={chartLabel} />
    </div>
  );
}

// Drawn on a canvas rather than as an SVG path: a new path each second is a layout of the page
// (and the hover hit test the browser runs after every layout); a canvas only repaints itself.
function SparkLine({ line, max, color, label }: { line: (h: LiveHistory) => number[]; max: number; color: string; label: string }) {
  const values = useLiveSampleStore((state) => line(state.history));
  const ref = useRef<HTMLCanvasElement>(null);
  const size = useCanvasSize(ref);

  useEffect(() => {
    const canvas = ref.current;
    const drawn = clearedCanvas(canvas, size);
    if (!canvas || !size || !drawn) return;
    const { ctx, pw, ph } = drawn;
    const { ratio } = size;
    // Chart units stretched to the card, lines kept at their width in CSS pixels; inset by the
    // marker's radius so the marked last point is never cut at the edge.
    const pad = MARK * ratio;
    const sx = (pw - 2 * pad) / W;
    const sy = (ph - 2 * pad) / H;
    const px = (x: number) => pad + x * sx;
    const py = (y: number) => pad + y * sy;
    ctx.globalAlpha = 0.12;
    ctx.strokeStyle = getComputedStyle(canvas).color;
    ctx.lineWidth = ratio;
    ctx.beginPath();
    for (const g of GRID) {
      const y = Math.round(py(H - (g / 100) * H)) + 0.5;
      ctx.moveTo(0, y);
      ctx.lineTo(pw, y);
    }
    ctx.stroke();
    ctx.globalAlpha = 1;
    const points = sparkPoints(values, W, H, max);
    if (points.length === 0) return;
    ctx.strokeStyle = color;
    ctx.fillStyle = color;
    if (points.length > 1) {
      ctx.lineWidth = 1.5 * ratio;
      ctx.lineJoin = "round";
      ctx.beginPath();
      points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(px(x), py(y)) : ctx.lineTo(px(x), py(y))));
      ctx.stroke();
    }
    const [lx, ly] = points[points.length - 1];
    ctx.beginPath();
    ctx.arc(px(lx), py(ly), MARK * ratio, 0, 2 * Math.PI);
    ctx.fill();
  }, [values, max, color, size]);

  return (
    <canvas
      ref={ref}
      role="img"
      aria-label={label}
      className="block h-[50px] w-full shrink-0"
      data-testid="spark-line"
    />
  );
}
