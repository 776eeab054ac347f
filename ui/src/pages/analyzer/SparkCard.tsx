import { sparkPoints } from "../../lib/liveHistory";
import { polylinePath } from "../../lib/frameChart";
import type { ReactNode } from "react";

const W = 120;
const H = 50;

/** A live card: the current value, a few details and the last minute as a 120 × 50 line. */
export function SparkCard({
  title, value, details, values, max, color, chartLabel, icon,
}: {
  title: string;
  value: string;
  details: ReactNode[];
  values: number[];
  max: number;
  color: string;
  chartLabel: string;
  icon: ReactNode;
}) {
  const points = sparkPoints(values, W, H, max);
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
      <svg viewBox={`0 0 ${W} ${H}`} preserveAspectRatio="none" role="img" aria-label={chartLabel} className="h-[50px] w-full shrink-0 overflow-visible">
        {[25, 50, 75].map((g) => (
          <line key={g} x1={0} x2={W} y1={H - (g / 100) * H} y2={H - (g / 100) * H} stroke="currentColor" strokeOpacity={0.12} strokeWidth={1} vectorEffect="non-scaling-stroke" />
        ))}
        {points.length > 1 && (
          <path d={polylinePath(points)} fill="none" stroke={color} strokeWidth={1.5} strokeLinejoin="round" vectorEffect="non-scaling-stroke" data-testid="spark-line" />
        )}
      </svg>
    </div>
  );
}
