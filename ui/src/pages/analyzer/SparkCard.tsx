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
  const last = points[points.length - 1];
  return (
    <div className="panel flex items-start justify-between gap-3 p-4" data-testid="live-card">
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
      <svg width={W} height={H} viewBox={`0 0 ${W} ${H}`} role="img" aria-label={chartLabel} className="shrink-0 overflow-visible">
        {[25, 50, 75].map((g) => (
          <line key={g} x1={0} x2={W} y1={H - (g / 100) * H} y2={H - (g / 100) * H} stroke="currentColor" strokeOpacity={0.12} strokeWidth={1} />
        ))}
        {points.length > 1 && (
          <path d={polylinePath(points)} fill="none" stroke={color} strokeWidth={1.5} strokeLinejoin="round" data-testid="spark-line" />
        )}
        {last && <circle cx={last[0]} cy={last[1]} r={2.5} fill={color} />}
      </svg>
    </div>
  );
}
