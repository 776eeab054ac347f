import * as Collapsible from "@radix-ui/react-collapsible";
import { ChevronDown, Loader2, Microscope, Play } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import type { AnalysisIssue, DeepAnalysis, ProcessInfo } from "../../lib/types";
import { BackendText, toneBorder, toneText, type Tone } from "./ui";

const SEVERITY_ORDER = ["critical", "warning", "info"] as const;

function scoreTone(score: number): { tone: Tone; color: string; key: string } {
  if (score >= 80) return { tone: "green", color: "#22c55e", key: "deep.excellent" };
  if (score >= 60) return { tone: "yellow", color: "#eab308", key: "deep.fair" };
  if (score >= 40) return { tone: "orange", color: "#f97316", key: "deep.poor" };
  return { tone: "red", color: "#ef4444", key: "deep.critical" };
}

// The shared primary button is too pale for white text on a white page; a deeper cyan here.
const LIGHT_PRIMARY = "[.light_&]:bg-cyan-800";

export function DeepTab({ processes }: { processes: ProcessInfo[] }) {
  const { t } = useTranslation("analyzer");
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<DeepAnalysis | null>(null);
  const [error, setError] = useState<string | null>(null);

  const run = async () => {
    setRunning(true);
    setError(null);
    try {
      const stats = await api.getRealtimeStats();
      setResult(await api.deepAnalyze(stats, processes));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setRunning(false);
    }
  };

  return (
    <div className="space-y-5">
      <div className="panel flex flex-wrap items-center justify-between gap-3 p-5">
        <p className="text-sm text-muted-foreground">{t("deep.intro")}</p>
        <Button className={LIGHT_PRIMARY} variant="primary" onClick={() => void run()} disabled={running}>
          {running ? <Loader2 className="h-4 w-4 animate-spin" /> : <Play className="h-4 w-4" />}
          {running ? t("deep.running") : t("deep.run")}
        </Button>
      </div>
      {error && <p className="selectable text-sm text-danger">{error}</p>}
      {!result ? (
        <div className="panel flex flex-col items-center border-dashed py-12 text-center">
          <Microscope className="mb-3 h-7 w-7 text-muted-foreground" />
          <div className="text-sm font-medium">{t("deep.emptyTitle")}</div>
          <div className="mt-1 max-w-md text-xs text-muted-foreground">{t("deep.emptyText")}</div>
        </div>
      ) : (
        <DeepResult result={result} />
      )}
    </div>
  );
}

function DeepResult({ result: r }: { result: DeepAnalysis }) {
  const { t } = useTranslation("analyzer");
  const s = scoreTone(r.health_score);
  const radius = 42;
  const circumference = 2 * Math.PI * radius;
  const share = Math.min(Math.max(r.health_score, 0), 100) / 100;
  const known = new Set<string>(SEVERITY_ORDER);
  const groups = [...SEVERITY_ORDER.map((sev) => r.issues.filter((i) => i.severity === sev)), r.issues.filter((i) => !known.has(i.severity))];
  const allZero = r.critical_count === 0 && r.warning_count === 0 && r.info_count === 0;
  return (
    <div className="space-y-5" data-testid="deep-result">
      <div className="panel flex flex-wrap items-center gap-6 p-5">
        <div className="relative h-28 w-28 shrink-0">
          <svg viewBox="0 0 100 100" className="h-28 w-28 -rotate-90" aria-hidden="true">
            <circle cx={50} cy={50} r={radius} fill="none" stroke="currentColor" strokeOpacity={0.12} strokeWidth={8} />
            <circle cx={50} cy={50} r={radius} fill="none" stroke={s.color} strokeWidth={8} strokeLinecap="round" strokeDasharray={`${circumference * share} ${circumference}`} />
          </svg>
          <div className="absolute inset-0 flex flex-col items-center justify-center">
            <span className={cn("font-mono text-2xl font-bold", toneText[s.tone])} data-testid="health-score">
              {r.health_score}
            </span>
            <span className="text-[10px] text-muted-foreground">{t("deep.outOf")}</span>
          </div>
        </div>
        <div className="min-w-0 flex-1">
          <div className="text-xs uppercase tracking-wider text-muted-foreground">{t("deep.gauge")}</div>
          <div className={cn("text-lg font-semibold", toneText[s.tone])}>{t(s.key)}</div>
          <BackendText as="p" className="mt-1 text-sm">
            {r.summary}
          </BackendText>
          <div className="mt-2 flex flex-wrap gap-3 text-xs">
            {allZero ? (
              <span className={toneText.green}>{t("deep.allFine")}</span>
            ) : (
              <>
                <span className={toneText.red}>{t("deep.criticalCount", { n: r.critical_count })}</span>
                <span className={toneText.yellow}>{t("deep.warningCount", { n: r.warning_count, count: r.warning_count })}</span>
                <span className={toneText.blue}>{t("deep.infoCount", { n: r.info_count, count: r.info_count })}</span>
              </>
            )}
          </div>
        </div>
      </div>
      {groups.flat().map((issue, k) => (
        <IssueCard key={k} issue={issue} />
      ))}
    </div>
  );
}

function IssueCard({ issue }: { issue: AnalysisIssue }) {
  const { t } = useTranslation("analyzer");
  const [open, setOpen] = useState(false);
  const tone: Tone = issue.severity === "critical" ? "red" : issue.severity === "warning" ? "yellow" : issue.severity === "info" ? "blue" : "muted";
  const badge =
    issue.severity === "critical" ? t("deep.badgeCritical") : issue.severity === "warning" ? t("deep.badgeWarning") : issue.severity === "info" ? t("deep.badgeInfo") : issue.severity;
  return (
    <Collapsible.Root open={open} onOpenChange={setOpen} className={cn("rounded-lg border", toneBorder[tone])} data-testid="deep-issue">
      <Collapsible.Trigger className="flex w-full items-center gap-3 rounded-lg px-4 py-3 text-left focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60">
        <span className={cn("rounded border px-1.5 py-px text-[10px] font-semibold uppercase tracking-wider", toneBorder[tone], toneText[tone])}>{badge}</span>
        <span className="font-mono text-[11px] text-muted-foreground">{issue.category}</span>
        <BackendText className="flex-1 text-sm font-medium">{issue.title}</BackendText>
        <ChevronDown className={cn("h-4 w-4 shrink-0 transition-transform", open && "rotate-180")} />
      </Collapsible.Trigger>
      <Collapsible.Content className="px-4 pb-4">
        <BackendText as="p" className="text-[13px] text-foreground/85">
          {issue.description}
        </BackendText>
        {issue.fixes.length > 0 && (
          <>
            <div className="mt-3 text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t("deep.howToFix")}</div>
            <ul className="mt-1.5 list-disc space-y-1 pl-5 text-[13px]">
              {issue.fixes.map((f) => (
                <BackendText as="li" key={f}>
                  {f}
                </BackendText>
              ))}
            </ul>
          </>
        )}
      </Collapsible.Content>
    </Collapsible.Root>
  );
}
