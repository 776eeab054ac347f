import { Cpu, Gauge, HardDrive, MemoryStick, MonitorCog, RefreshCw } from "lucide-react";
import { memo } from "react";
import { useTranslation } from "react-i18next";
import { useShallow } from "zustand/react/shallow";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { clampPercent, HISTORY_LENGTH, loadColor } from "../../lib/liveHistory";
import type { BottleneckAnalysis, ProcessInfo, RealtimeStats } from "../../lib/types";
import { useLiveSampleStore } from "../../stores/liveSample";
import { SparkCard } from "./SparkCard";
import { BackendText, gb, oneDecimal, toneBorder, toneText, whole, type Tone } from "./ui";

const COLORS = { cpu: "#f97316", gpu: "#3b82f6", ram: "#a855f7", disk: "#6366f1", vram: "#8b5cf6" };

export function MonitorTab({
  verdict, processes, onRefreshProcesses, processesLoading,
}: {
  verdict: BottleneckAnalysis | null;
  processes: ProcessInfo[];
  onRefreshProcesses: () => void;
  processesLoading: boolean;
}) {
  return (
    <div className="space-y-5">
      <LiveCards />

      <div className="grid gap-5 xl:grid-cols-2">
        <LoadPanel />
        {verdict ? <VerdictPanel verdict={verdict} /> : <div className="hidden xl:block" />}
      </div>

      <ProcessPanel processes={processes} onRefresh={onRefreshProcesses} loading={processesLoading} />
    </div>
  );
}

// The only parts that follow each sample. Each card and bar selects the figures it shows as
// texts, so a sample that leaves them as they were re-renders nothing; the lines read the
// history themselves.
function LiveCards() {
  const { t } = useTranslation("analyzer");
  const chart = (name: string) => t("cards.chart", { name, n: HISTORY_LENGTH });
  const temp = (c: number | null | undefined) => (c === null || c === undefined ? null : t("cards.celsius", { n: whole(c) }));

  return (
    <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-4">
      <LiveCard
        title={t("cards.cpu")}
        icon={<Cpu className="h-3.5 w-3.5" />}
        figures={(s) => (s ? [`${whole(s.cpu_usage_percent)}%`, t("cards.mhz", { n: whole(s.cpu_freq_mhz) }), temp(s.cpu_temp_celsius)] : ["—"])}
        line={(h) => h.cpu}
        max={100}
        color={COLORS.cpu}
        chartLabel={chart(t("cards.cpu"))}
      />
      <LiveCard
        title={t("cards.gpu")}
        icon={<MonitorCog className="h-3.5 w-3.5" />}
        figures={(s) =>
          s
            ? [
                s.gpu_usage_percent === null ? t("cards.na") : `${whole(s.gpu_usage_percent)}%`,
                s.gpu_vram_used_mb !== null && s.gpu_vram_total_mb !== null
                  ? t("cards.vram", { used: gb(s.gpu_vram_used_mb), total: gb(s.gpu_vram_total_mb) })
                  : null,
                temp(s.gpu_temp_celsius),
              ]
            : ["—"]
        }
        line={(h) => h.gpu}
        max={100}
        color={COLORS.gpu}
        chartLabel={chart(t("cards.gpu"))}
      />
      <LiveCard
        title={t("cards.ram")}
        icon={<MemoryStick className="h-3.5 w-3.5" />}
        figures={(s) =>
          s
            ? [
                `${whole(s.ram_usage_percent)}%`,
                t("cards.ramUsed", { used: gb(s.ram_used_mb), total: gb(s.ram_total_mb) }),
                s.pagefile_used_mb > 0 ? t("cards.pagefile", { n: s.pagefile_used_mb }) : null,
              ]
            : ["—"]
        }
        line={(h) => h.ram}
        max={100}
        color={COLORS.ram}
        chartLabel={chart(t("cards.ram"))}
      />
      <LiveCard
        title={t("cards.disk")}
        icon={<HardDrive className="h-3.5 w-3.5" />}
        figures={(s) =>
          s
            ? [
                t("cards.diskRead", { n: whole(s.disk_read_mbps) }),
                s.disk_write_mbps > 0 ? t("cards.diskWrite", { n: whole(s.disk_write_mbps) }) : null,
                temp(s.nvme_temp_celsius),
              ]
            : ["—"]
        }
        line={(h) => h.disk}
        max={1000}
        color={COLORS.disk}
        chartLabel={chart(t("cards.disk"))}
      />
    </div>
  );
}

function LiveCard({
  figures, ...card
}: Omit<Parameters<typeof SparkCard>[0], "value" | "details"> & { figures: (s: RealtimeStats | null) => (string | null)[] }) {
  const [value, ...details] = useLiveSampleStore(useShallow((state) => figures(state.stats)));
  return <SparkCard {...card} value={value ?? "—"} details={details} />;
}

function Bar({ label, percent, color, value }: { label: string; percent: number; color: string; value: string }) {
  const p = clampPercent(percent);
  return (
    <div>
      <div className="mb-1 flex justify-between text-xs">
        <span className="text-muted-foreground">{label}</span>
        <span className="font-mono tabular-nums">{value}</span>
      </div>
      <div className="h-2 overflow-hidden rounded-full bg-muted" role="meter" aria-label={label} aria-valuenow={Math.round(p)} aria-valuemin={0} aria-valuemax={100}>
        <div className="h-full rounded-full" style={{ width: `${p}%`, background: loadColor(p, color) }} />
      </div>
    </div>
  );
}

// The figures the bars show, as plain values, so an unchanged sample leaves the panel as it is.
function loadFigures(s: RealtimeStats | null) {
  return [
    s?.cpu_usage_percent ?? null,
    s?.gpu_usage_percent ?? null,
    s?.ram_usage_percent ?? null,
    s && s.gpu_vram_used_mb !== null && s.gpu_vram_total_mb ? (s.gpu_vram_used_mb / s.gpu_vram_total_mb) * 100 : null,
    s?.disk_read_mbps ?? null,
    s?.nvme_temp_celsius ?? null,
    s === null ? 0 : 1,
  ] as const;
}

function LoadPanel() {
  const { t } = useTranslation("analyzer");
  const [cpu, gpu, ram, vram, disk, nvme, sampled] = useLiveSampleStore(useShallow((state) => loadFigures(state.stats)));
  const nvmeTone: Tone = nvme === null ? "muted" : nvme > 70 ? "red" : nvme > 60 ? "yellow" : "green";
  const shown = (p: number | null) => (sampled ? `${whole(p ?? 0)}%` : "—");
  return (
    <section className="panel p-5">
      <h2 className="mb-4 flex items-center gap-2 text-[15px] font-semibold">
        <Gauge className="h-4 w-4 text-primary" />
        {t("load.title")}
      </h2>
      <div className="space-y-3">
        <Bar label={t("load.cpu")} percent={cpu ?? 0} color={COLORS.cpu} value={shown(cpu)} />
        <Bar label={t("load.gpu")} percent={gpu ?? 0} color={COLORS.gpu} value={!sampled ? "—" : gpu === null ? t("cards.na") : shown(gpu)} />
        <Bar label={t("load.ram")} percent={ram ?? 0} color={COLORS.ram} value={shown(ram)} />
        {vram !== null && <Bar label={t("load.vram")} percent={vram} color={COLORS.vram} value={`${whole(vram)}%`} />}
        <Bar
          label={t("load.disk", { n: disk !== null ? whole(disk) : "—" })}
          percent={disk !== null ? (disk / 1000) * 100 : 0}
          color={COLORS.disk}
          value={disk !== null ? `${whole(clampPercent((disk / 1000) * 100))}%` : "—"}
        />
        {nvme !== null && (
          <div className="flex justify-between pt-1 text-xs">
            <span className="text-muted-foreground">{t("load.nvme")}</span>
            <span className={cn("font-mono", toneText[nvmeTone])}>
              {whole(nvme)}°C{nvme > 70 ? t("load.throttle") : ""}
            </span>
          </div>
        )}
      </div>
    </section>
  );
}

const VERDICT_TONE: Record<string, Tone> = {
  balanced: "green",
  cpu: "orange",
  gpu: "blue",
  ram: "yellow",
  vram: "purple",
  thermal_cpu: "red",
  thermal_gpu: "red",
};

// The verdict and the process list change every five seconds, the samples every second: the
// panels are memoised so a sample redraws only the cards and the bars.
const VerdictPanel = memo(function VerdictPanel({ verdict: v }: { verdict: BottleneckAnalysis }) {
  const { t } = useTranslation("analyzer");
  const tone = VERDICT_TONE[v.bottleneck] ?? "muted";
  return (
    <section className={cn("rounded-lg border p-5", toneBorder[tone])} data-testid="verdict" data-bottleneck={v.bottleneck}>
      <div className="flex items-start justify-between gap-3">
        <BackendText as="h3" className={cn("text-[15px] font-semibold", toneText[tone])}>
          {v.title}
        </BackendText>
        {v.severity > 0 && (
          <span className={cn("shrink-0 font-mono text-xs", toneText[tone])}>
            {Math.round(v.severity * 100)}% {t("verdict.severity")}
          </span>
        )}
      </div>
      <BackendText as="p" className="mt-1.5 text-[13px] text-foreground/85">
        {v.description}
      </BackendText>
      {v.recommendations.length > 0 && (
        <>
          <div className="mt-4 text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t("verdict.recommendations")}</div>
          <ul className="mt-1.5 list-disc space-y-1 pl-5 text-[13px]">
            {v.recommendations.map((r) => (
              <BackendText as="li" key={r}>
                {r}
              </BackendText>
            ))}
          </ul>
        </>
      )}
      {v.cs2_settings.length > 0 && (
        <>
          <div className="mt-4 text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t("verdict.settings")}</div>
          <ul className="mt-1.5 space-y-1.5">
            {v.cs2_settings.map((h) => (
              <li key={h.cvar} className="flex items-start justify-between gap-3 rounded-md border bg-background/40 px-3 py-2 text-[13px]">
                <div className="min-w-0">
                  <code className="font-mono text-primary">{h.cvar}</code>{" "}
                  <BackendText className="text-muted-foreground">{h.current_hint}</BackendText>
                  <BackendText as="div" className="text-xs text-muted-foreground">
                    {h.reason}
                  </BackendText>
                </div>
                <div className="shrink-0 text-right text-xs">
                  <div className="text-muted-foreground">{t("verdict.set")}</div>
                  <code className="font-mono font-semibold">{h.recommended_value}</code>
                </div>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
});

const ProcessPanel = memo(function ProcessPanel({ processes, onRefresh, loading }: { processes: ProcessInfo[]; onRefresh: () => void; loading: boolean }) {
  const { t } = useTranslation("analyzer");
  const interferers = processes.filter((p) => p.is_known_interferer);
  return (
    <section className="panel p-5" data-testid="processes">
      <header className="flex items-center justify-between gap-3">
        <h2 className="flex items-center gap-2 text-[15px] font-semibold">
          {t("processes.title")}
          {interferers.length > 0 && (
            <span className={cn("rounded-full border px-2 py-0.5 text-[11px] font-semibold", toneBorder.orange, toneText.orange)}>
              {t("processes.interferers", { n: interferers.length })}
            </span>
          )}
        </h2>
        <Button size="icon" variant="ghost" aria-label={t("processes.refresh")} title={t("processes.refresh")} onClick={onRefresh}>
          <RefreshCw className={loading ? "h-4 w-4 animate-spin" : "h-4 w-4"} />
        </Button>
      </header>
      <div className="mt-4 grid gap-5 lg:grid-cols-2">
        {interferers.length > 0 && (
          <div>
            <h3 className="mb-2 text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t("processes.affecting")}</h3>
            <ul className="space-y-1.5">
              {interferers.map((p) => (
                <li key={`i-${p.pid}`} className={cn("rounded-md border px-3 py-2 text-[13px]", toneBorder.orange)}>
                  <div className="flex justify-between gap-3">
                    <span className="font-mono font-semibold">{p.name}</span>
                    <span className="font-mono text-xs text-muted-foreground">
                      {t("processes.cpu", { n: oneDecimal(p.cpu_pct) })} · {t("processes.ram", { n: p.ram_mb })}
                    </span>
                  </div>
                  {p.interferer_reason && (
                    <BackendText as="div" className="mt-0.5 text-xs text-muted-foreground">
                      {p.interferer_reason}
                    </BackendText>
                  )}
                </li>
              ))}
            </ul>
          </div>
        )}
        <div className={interferers.length === 0 ? "lg:col-span-2" : undefined}>
          <h3 className="mb-2 text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t("processes.top")}</h3>
          <ul className="space-y-1">
            {processes.slice(0, 12).map((p) => (
              <li key={p.pid} className="grid grid-cols-[1fr_auto] items-center gap-x-3 text-[13px]">
                <span className="truncate font-mono">{p.name}</span>
                <span className="font-mono text-xs tabular-nums text-muted-foreground">
                  {t("processes.cpu", { n: oneDecimal(p.cpu_pct) })} · {t("processes.ram", { n: p.ram_mb })}
                </span>
                <div className="col-span-2 h-1 overflow-hidden rounded-full bg-muted">
                  <div
                    className="h-full rounded-full"
                    style={{
                      width: `${clampPercent(p.cpu_pct)}%`,
                      background: p.cpu_pct > 20 ? "#ef4444" : p.cpu_pct > 10 ? "#f97316" : "#6b7280",
                    }}
                  />
                </div>
              </li>
            ))}
          </ul>
        </div>
      </div>
    </section>
  );
});
