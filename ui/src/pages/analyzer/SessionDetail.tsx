import { ArrowLeft, ArrowRight, ListChecks } from "lucide-react";
import { startTransition, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "react-router-dom";
import { Button } from "../../components/ui/Button";
import { clearedCanvas, useCanvasSize } from "../../components/useCanvasSize";
import { actionPlan, planKeyName } from "../../lib/actionPlan";
import { backendText } from "../../lib/backendTexts";
import type { Lang } from "../../lib/language";
import { formatDuration } from "../../lib/sessionCaption";
import { cpuSliceColor, diskSliceColor, gpuSliceColor, timelineSlices, type TimelineSlice } from "../../lib/sessionTimeline";
import { causeInfo, rankedCauses } from "../../lib/stutterCauses";
import type { SessionColumnsData } from "../../lib/types";
import { FrameTimeChart, Legend } from "./FrameTimeChart";
import { Figure, formatStart, toneText, whole } from "./ui";

export function CauseChip({ cause, count, lang }: { cause: string; count: number; lang: Lang }) {
  const c = causeInfo(cause, lang);
  return (
    <span
      className="inline-flex items-center gap-1.5 rounded-full border px-2 py-0.5 text-[11px] font-medium"
      style={{ borderColor: `${c.color}66`, background: `${c.color}1a` }}
      data-testid="cause-chip"
    >
      <span className="h-2 w-2 rounded-full" style={{ background: c.color }} />
      {c.label}
      {count > 1 && <span className="font-mono">×{count}</span>}
    </span>
  );
}

/** Enough moments to overflow their box, so it is a scroll box from the first frame on. */
const FIRST_MOMENTS = 10;
const NO_SLICES: TimelineSlice[] = [];

/**
 * False for the first render, true once the frame that shows it has been painted. A task posted
 * from that frame's callback runs after its paint, so whatever waits for this comes a frame later.
 */
function usePaintedOnce(): boolean {
  const [painted, setPainted] = useState(false);
  useLayoutEffect(() => {
    let task: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      task = setTimeout(() => startTransition(() => setPainted(true)), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(task);
    };
  }, []);
  return painted;
}

export function SessionDetail({ session, onBack, lang }: { session: SessionColumnsData; onBack: () => void; lang: Lang }) {
  const { t } = useTranslation("analyzer");
  // The chart is not held up by what lies below the fold: the first frame has every section but
  // leaves the timeline's drawing, its markers and most of the moments to the frame right after.
  // The sections and the moments' scroll box are all there at once because a scroll box that
  // appears later changes how the page is split into layers, and the whole view is drawn again.
  const complete = usePaintedOnce();
  const i = session.info;
  const causes = rankedCauses(i.stutter_causes);
  const plan = useMemo(() => actionPlan(i.stutter_causes), [i.stutter_causes]);
  const stutterFrames = session.stutters;
  // A long session lists hundreds of moments: each figure's text is looked up once, not per moment.
  const momentText = useMemo(() => {
    const one = (key: string) => {
      const [before, after] = t(key, { n: "\u0000" }).split("\u0000");
      return (n: string) => `${before}${n}${after ?? ""}`;
    };
    return { cpu: one("detail.momentCpu"), gpu: one("detail.momentGpu"), disk: one("detail.momentDisk") };
  }, [t]);

  return (
    <div className="space-y-5" data-testid="session-detail">
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="ghost" size="sm" onClick={onBack}>
          <ArrowLeft className="h-3.5 w-3.5" />
          {t("detail.back")}
        </Button>
        <span className="text-sm font-semibold">{formatStart(i.started_at, lang)}</span>
        <span className="text-xs text-muted-foreground" data-testid="detail-counts">
          {t("detail.counts", { frames: i.frame_count, stutters: i.stutter_count })}
        </span>
      </div>

      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Figure label={t("detail.duration")} value={formatDuration(i.duration_ms)} />
        <Figure label={t("detail.stutters")} value={i.stutter_count} tone={i.stutter_count > 0 ? "red" : "green"} />
        <Figure label={t("detail.cpu")} value={`${whole(i.avg_cpu_pct)}% / ${whole(i.max_cpu_pct)}%`} />
        <Figure label={t("detail.gpu")} value={`${whole(i.avg_gpu_pct)}% / ${whole(i.max_gpu_pct)}%`} />
      </div>

      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Figure label={t("detail.hard")} value={i.stutter_count} tone={i.stutter_count > 0 ? "red" : "green"} />
        <Figure label={t("detail.micro")} value={i.micro_stutter_count} tone={i.micro_stutter_count > 0 ? "orange" : "green"} />
        <Figure label={t("detail.p99")} value={t("detail.ms", { n: whole(i.p99_frame_ms) })} tone={i.p99_frame_ms > 50 ? "orange" : undefined} />
        <Figure label={t("detail.jitter")} value={t("detail.ms", { n: whole(i.jitter_ms) })} tone={i.jitter_ms > 100 ? "yellow" : undefined} />
      </div>

      {(causes.length > 0 || i.peak_disk_read_mbps > 0) && (
        <section className="panel p-5">
          <h3 className="text-[15px] font-semibold">{t("detail.causes")}</h3>
          {causes.length > 0 && (
            <div className="mt-3 flex flex-wrap gap-2">
              {causes.map(([cause, n]) => (
                <CauseChip key={cause} cause={cause} count={n} lang={lang} />
              ))}
            </div>
          )}
          {i.peak_disk_read_mbps > 0 && (
            <p className="mt-3 text-xs text-muted-foreground">
              {t("detail.peakDisk", { n: whole(i.peak_disk_read_mbps) })}
              {i.avg_nvme_temp !== null && (
                <span className={i.avg_nvme_temp > 70 ? toneText.orange : undefined}>{t("detail.nvmeAvg", { t: whole(i.avg_nvme_temp) })}</span>
              )}
            </p>
          )}
        </section>
      )}

      <FrameTimeChart session={session} />
      <Timeline session={session} lang={lang} complete={complete} />

      {stutterFrames.length > 0 && (
        <section className="panel p-5" data-testid="stutter-moments">
          <h3 className="text-[15px] font-semibold">{t("detail.moments")}</h3>
          {/* A long session lists hundreds of moments: those scrolled out of view are not laid out, and
              the colours are longhands (an inline shorthand is parsed again for every element). */}
          <ul className="mt-3 max-h-[28rem] space-y-2 overflow-y-auto pr-1">
            {(complete ? stutterFrames : stutterFrames.slice(0, FIRST_MOMENTS)).map((f) => {
              const c = causeInfo(f.stutter_cause, lang);
              const reason = f.stutter_reason ? backendText(f.stutter_reason, lang) : null;
              return (
                <li key={f.index} className="rounded-md border border-l-[3px] bg-background/40 px-3 py-2 text-[13px] [contain-intrinsic-size:auto_4.5rem] [content-visibility:auto]" style={{ borderLeftColor: c.color }}>
                  <div className="flex flex-wrap items-center gap-x-3 gap-y-1 font-mono text-xs">
                    <span className="font-sans text-[13px] font-semibold">{c.label}</span>
                    <span>t={formatDuration(f.elapsed_ms)}</span>
                    <span>{f.frame_time_ms}ms</span>
                    <span>{momentText.cpu(whole(f.cpu_pct))}</span>
                    <span>{momentText.gpu(whole(f.gpu_pct ?? 0))}</span>
                    <span>{momentText.disk(whole(f.disk_read_mbps))}</span>
                    {f.nvme_temp !== null && <span className={f.nvme_temp > 70 ? toneText.red : undefined}>NVMe {whole(f.nvme_temp)}°C</span>}
                  </div>
                  {reason && (
                    <div lang={reason.lang} className="mt-1 font-mono text-[11px] text-muted-foreground">
                      {reason.text}
                    </div>
                  )}
                  {c.advice && <div className="mt-1 text-xs">{c.advice}</div>}
                </li>
              );
            })}
          </ul>
        </section>
      )}

      {plan.length > 0 && (
        <section className="panel p-5" data-testid="action-plan">
          <h3 className="flex items-center gap-2 text-[15px] font-semibold">
            <ListChecks className="h-4 w-4 text-primary" />
            {t("detail.plan")}
          </h3>
          <p className="text-xs text-muted-foreground">{t("detail.planSubtitle")}</p>
          <ol className="mt-3 space-y-1.5">
            {plan.map((step, k) => (
              <li key={step.key} className="flex items-center gap-3 rounded-md border bg-background/40 px-3 py-2 text-[13px]" data-key={step.key}>
                <span className="flex h-5 w-5 shrink-0 items-center justify-center rounded-full bg-primary/15 font-mono text-[11px] text-primary">{k + 1}</span>
                <span className="flex-1">{planKeyName(step.key, lang)}</span>
                <Link to="/optimizer" className="inline-flex items-center gap-1 rounded text-xs font-medium text-primary hover:underline focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60 [.light_&]:text-cyan-800">
                  {t("detail.planLink")}
                </Link>
              </li>
            ))}
          </ol>
          <p className="mt-3 text-xs text-muted-foreground">
            {t("detail.planFooterBefore")}
            <Link to="/optimizer" className="font-semibold text-primary hover:underline [.light_&]:text-cyan-800">
              {t("detail.planFooterLink")}
              <ArrowRight className="ml-0.5 inline h-3 w-3" />
            </Link>
            {t("detail.planFooterAfter")}
          </p>
        </section>
      )}
    </div>
  );
}

/** `complete` false: the rows are laid out but not drawn yet, and the stutter markers wait. */
function Timeline({ session, lang, complete }: { session: SessionColumnsData; lang: Lang; complete: boolean }) {
  const { t } = useTranslation("analyzer");
  const i = session.info;
  const duration = Math.max(i.duration_ms, 1);
  const slices = useMemo(() => (complete ? timelineSlices(session.columns, duration) : NO_SLICES), [complete, session, duration]);
  const maxDisk = slices.reduce((m, s) => Math.max(m, s.disk), 100);
  const shaded = i.duration_ms > 90_000;
  const stutters = session.stutters;
  const row = "block h-5 w-full rounded bg-muted/60";
  return (
    <section className="panel p-5" data-testid="timeline">
      <div className="flex flex-wrap items-baseline justify-between gap-2">
        <h3 className="text-[15px] font-semibold">{t("detail.timeline")}</h3>
        <span className="text-xs text-muted-foreground">
          {t("detail.cpuAvg", { n: whole(i.avg_cpu_pct) })} · {t("detail.gpuAvg", { n: whole(i.avg_gpu_pct) })}
        </span>
      </div>
      <div className="relative mt-3 space-y-1.5">
        {shaded && (
          <div
            className="absolute inset-y-0 left-0 z-10 rounded bg-slate-400/15"
            style={{ width: `${(90_000 / duration) * 100}%` }}
            title={t("detail.loadingShade")}
            data-testid="loading-shade"
          />
        )}
        <SliceRow className={row} slices={slices} draw={(sl) => ({ color: cpuSliceColor(sl.cpu), share: 1 })} />
        <SliceRow className={row} slices={slices} draw={(sl) => (sl.gpu === null ? null : { color: gpuSliceColor(sl.gpu), share: 1 })} />
        <SliceRow className={row} slices={slices} draw={(sl) => ({ color: diskSliceColor(sl.disk), share: sl.disk / maxDisk })} />
        <div className="relative h-3">
          {complete &&
            stutters.map((f) => {
              const c = causeInfo(f.stutter_cause, lang);
              return (
                <div
                  key={f.index}
                  className="absolute top-0 z-20 h-3 w-1 -translate-x-1/2 rounded-sm"
                  style={{ left: `${Math.min((f.elapsed_ms / duration) * 100, 100)}%`, backgroundColor: c.color }}
                  title={`[${c.label}] ${backendText(f.stutter_reason ?? "", lang).text}`}
                  data-testid="stutter-marker"
                />
              );
            })}
        </div>
      </div>
      <div className="mt-1 flex justify-between font-mono text-[10px] text-muted-foreground">
        <span>0s</span>
        <span>{formatDuration(i.duration_ms)}</span>
      </div>
      <div className="mt-2 flex flex-wrap gap-4 text-[11px] text-muted-foreground">
        <Legend swatch={<span className="inline-block h-2 w-3 rounded-sm bg-[#22c55e]" />} label={t("detail.legendCpu")} />
        <Legend swatch={<span className="inline-block h-2 w-3 rounded-sm bg-[#3b82f6]" />} label={t("detail.legendGpu")} />
        <Legend swatch={<span className="inline-block h-2 w-3 rounded-sm bg-[#6366f1]" />} label={t("detail.legendDisk")} />
        <Legend swatch={<span className="inline-block h-2 w-1 rounded-sm bg-[#ef4444]" />} label={t("detail.legendStutter")} />
        {shaded && <Legend swatch={<span className="inline-block h-2 w-3 rounded-sm bg-slate-400/40" />} label={t("detail.legendLoading")} />}
      </div>
    </section>
  );
}

// One canvas per row rather than a few hundred positioned boxes: a long session's timeline is
// 600 slices, which made opening it mostly style, layout and paint work.
function SliceRow({
  slices, draw, className,
}: {
  slices: TimelineSlice[];
  /** The slice's colour and the share of the row's height it fills (from the bottom); null draws nothing. */
  draw: (s: TimelineSlice) => { color: string; share: number } | null;
  className: string;
}) {
  const ref = useRef<HTMLCanvasElement>(null);
  const size = useCanvasSize(ref);

  useLayoutEffect(() => {
    const drawn = clearedCanvas(ref.current, size);
    if (!drawn) return;
    const { ctx, pw, ph } = drawn;
    for (const s of slices) {
      const d = draw(s);
      if (!d) continue;
      const h = Math.min(Math.max(d.share, 0), 1) * ph;
      ctx.fillStyle = d.color;
      ctx.fillRect((s.left / 100) * pw, ph - h, (s.width / 100) * pw, h);
    }
  }, [slices, draw, size]);

  return <canvas ref={ref} className={className} aria-hidden="true" />;
}
