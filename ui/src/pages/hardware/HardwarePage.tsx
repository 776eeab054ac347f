import { AlertTriangle, FlaskConical, Loader2, RefreshCw } from "lucide-react";
import { useCallback, useEffect } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { PageHeader } from "../../components/ui/Section";
import { registerTexts } from "../../i18n";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { bandTone, countBySeverity, scoreBand, textLang } from "../../lib/hardwareReport";
import type { HardwareAnalysis } from "../../lib/types";
import { useGameStore } from "../../stores/game";
import { CpuSection, GpuSection, RamSection, StorageSection } from "./ComponentSections";
import { ScoreRing, toneText } from "./parts";
import { CompatibilitySection, IssuesSection } from "./ReportSections";
import { texts } from "./texts";
import { VideoRecommendationSection } from "./VideoRecommendationSection";

registerTexts("hardware", texts);

// One analysis at a time, whoever asks for it; the answer or its error lands in the shared game
// state, where the Constructor's video tab reads it too.
let inFlight: Promise<void> | null = null;
function analyze(): Promise<void> {
  if (inFlight) return inFlight;
  useGameStore.setState({ hardwareLoading: true, hardwareError: null });
  inFlight = api
    .analyzeHardware()
    .then((hardware) => useGameStore.setState({ hardware, hardwareError: null }))
    .catch((e) => useGameStore.setState({ hardwareError: errorText(e) }))
    .finally(() => {
      useGameStore.setState({ hardwareLoading: false });
      inFlight = null;
    });
  return inFlight;
}

export default function HardwarePage() {
  const { t } = useTranslation("hardware");
  const hardware = useGameStore((s) => s.hardware);
  const loading = useGameStore((s) => s.hardwareLoading);
  const error = useGameStore((s) => s.hardwareError);

  useEffect(() => {
    if (!useGameStore.getState().hardware) void analyze();
  }, []);
  const rescan = useCallback(() => void analyze(), []);

  return (
    <div className="pb-8">
      <PageHeader title={t("title")}>
        <Button variant="outline" disabled={loading} onClick={rescan}>
          <RefreshCw className={loading ? "h-4 w-4 animate-spin" : "h-4 w-4"} />
          {t("rescan")}
        </Button>
      </PageHeader>
      {error && <ErrorPanel error={error} loading={loading} onRetry={rescan} />}
      {!hardware && loading && (
        <div className="panel flex flex-col items-center justify-center gap-2 py-16 text-center" role="status">
          <Loader2 className="h-6 w-6 animate-spin text-primary" />
          <div className="font-semibold">{t("loadingTitle")}</div>
          <div className="text-sm text-muted-foreground">{t("loadingText")}</div>
        </div>
      )}
      {hardware && <Report analysis={hardware} />}
    </div>
  );
}

function ErrorPanel({ error, loading, onRetry }: { error: string; loading: boolean; onRetry: () => void }) {
  const { t } = useTranslation("hardware");
  return (
    <div role="alert" className="panel mb-5 border-destructive/60 p-5">
      <div className="flex items-start gap-3">
        <AlertTriangle className="mt-0.5 h-5 w-5 shrink-0 text-danger" />
        <div className="min-w-0 flex-1">
          <p className="selectable break-words text-sm font-medium text-danger">{t("error", { error })}</p>
          {/SMBIOS/i.test(error) && <p className="mt-2 text-sm text-muted-foreground">{t("smbiosHint")}</p>}
          <Button className="mt-3" variant="outline" size="sm" disabled={loading} onClick={onRetry}>
            <RefreshCw className={loading ? "h-3.5 w-3.5 animate-spin" : "h-3.5 w-3.5"} />
            {t("retry")}
          </Button>
        </div>
      </div>
    </div>
  );
}

function Report({ analysis }: { analysis: HardwareAnalysis }) {
  const { t } = useTranslation("hardware");
  const band = scoreBand(analysis.score);
  const tone = bandTone[band];
  const counts = countBySeverity(analysis.issues);
  return (
    <div className="flex flex-col gap-5">
      <div className="panel flex flex-wrap items-center gap-5 p-5" data-testid="hardware-header">
        <ScoreRing score={analysis.score} tone={tone} label={t("scoreLabel")} />
        <div className="min-w-0 flex-1">
          <div className={`text-sm font-semibold ${toneText[tone]}`}>{t(`band.${band}`)}</div>
          <p className="selectable mt-1 text-base font-medium" lang={textLang(analysis.summary)}>
            {analysis.summary}
          </p>
          <div className="mt-2 flex flex-wrap gap-2">
            {counts.critical > 0 && <Badge tone="danger">{t("criticalCount", { n: counts.critical })}</Badge>}
            {counts.warning > 0 && <Badge tone="accent">{t("warningCount", { n: counts.warning })}</Badge>}
          </div>
        </div>
      </div>
      <div className="panel flex items-start gap-3 border-accent/40 p-4">
        <FlaskConical className="mt-0.5 h-4 w-4 shrink-0 text-accent" />
        <div>
          <div className="text-sm font-semibold">{t("betaTitle")}</div>
          <p className="mt-0.5 text-[13px] text-muted-foreground">{t("betaText")}</p>
        </div>
      </div>
      <div className="grid gap-5 xl:grid-cols-2">
        <CpuSection cpu={analysis.cpu} />
        <RamSection ram={analysis.ram} />
        <StorageSection storage={analysis.storage} />
        {analysis.gpu && <GpuSection gpu={analysis.gpu} />}
      </div>
      <CompatibilitySection analysis={analysis} />
      <IssuesSection issues={analysis.issues} />
      <VideoRecommendationSection analysis={analysis} />
    </div>
  );
}
