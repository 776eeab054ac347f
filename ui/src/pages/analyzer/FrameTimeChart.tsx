import { memo, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { frameChart, polylinePath } from "../../lib/frameChart";
import type { SessionColumnsData } from "../../lib/types";

const W = 600;
const H = 80;

/**
 * Frame times of the session; long sessions are reduced to the pixel width before drawing.
 * Memoised: the detail renders again once the parts below the fold are filled in.
 */
export const FrameTimeChart = memo(function FrameTimeChart({ session }: { session: SessionColumnsData }) {
  const { t } = useTranslation("analyzer");
  const chart = useMemo(() => frameChart(session.columns.frame_time_ms, W, H), [session]);
  if (!chart) return null;
  const i = session.info;
  return (
    <section className="panel p-5" data-testid="frame-chart">
      <div className="flex flex-wrap items-baseline justify-between gap-2">
        <h3 className="text-[15px] font-semibold">{t("detail.chartTitle")}</h3>
        <span className="font-mono text-xs text-muted-foreground">
          {t("detail.chartCaption", { avg: Math.round(i.avg_frame_ms), p99: i.p99_frame_ms, max: i.max_frame_ms, jitter: Math.round(i.jitter_ms) })}
        </span>
      </div>
      <svg viewBox={`0 0 ${W} ${H}`} className="mt-3 h-auto w-full overflow-visible" role="img" aria-label={t("detail.chartTitle")}>
        <rect x={0} y={0} width={W} height={H} fill="currentColor" fillOpacity={0.03} />
        <path d={polylinePath(chart.points)} fill="none" stroke="#22d3ee" strokeWidth={1.2} strokeLinejoin="round" />
        <line x1={0} x2={W} y1={chart.avgY} y2={chart.avgY} stroke="#22c55e" strokeDasharray="6 4" strokeWidth={1} />
        <line x1={0} x2={W} y1={chart.thresholdY} y2={chart.thresholdY} stroke="#f97316" strokeDasharray="1.5 3" strokeWidth={1} />
        {chart.spikes.map(([x, y], k) => (
          <circle key={k} cx={x} cy={y} r={2.5} fill="#ef4444" data-testid="spike-dot" />
        ))}
      </svg>
      <div className="mt-2 flex flex-wrap gap-4 text-[11px] text-muted-foreground">
        <Legend swatch={<span className="inline-block h-0.5 w-4 bg-[#22d3ee]" />} label={t("detail.legendFrame")} />
        <Legend swatch={<span className="inline-block w-4 border-t border-dashed border-[#22c55e]" />} label={t("detail.legendAvg")} />
        <Legend swatch={<span className="inline-block w-4 border-t-2 border-dotted border-[#f97316]" />} label={t("detail.legendThreshold")} />
        <Legend swatch={<span className="inline-block h-2 w-2 rounded-full bg-[#ef4444]" />} label={t("detail.legendSpike")} />
      </div>
    </section>
  );
});

export function Legend({ swatch, label }: { swatch: React.ReactNode; label: string }) {
  return (
    <span className="inline-flex items-center gap-1.5">
      {swatch}
      {label}
    </span>
  );
}
