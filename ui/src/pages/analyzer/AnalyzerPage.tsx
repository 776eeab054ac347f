import * as Tabs from "@radix-ui/react-tabs";
import { AlertTriangle, CircleDot, FlaskConical, Radio, Square } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { PageHeader } from "../../components/ui/Section";
import { registerTexts } from "../../i18n";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { createLiveSampler, PROCESS_INTERVAL_MS } from "../../lib/liveSampler";
import type { BottleneckAnalysis, ProcessInfo } from "../../lib/types";
import { useLiveSampleStore } from "../../stores/liveSample";
import { DeepTab } from "./DeepTab";
import { MonitorTab } from "./MonitorTab";
import { RecordingsTab } from "./RecordingsTab";
import { texts } from "./texts";
import { toneText } from "./ui";

registerTexts("analyzer", texts);

type Tab = "monitor" | "recordings" | "deep";

// The shared primary button is too pale for white text on a white page; a deeper cyan here.
const LIGHT_PRIMARY = "[.light_&]:bg-cyan-800";

export default function AnalyzerPage() {
  const { t, i18n } = useTranslation("analyzer");
  const lang = i18n.language === "en" ? "en" : "ru";
  const [tab, setTab] = useState<Tab>("monitor");
  const [verdict, setVerdict] = useState<BottleneckAnalysis | null>(null);
  const [processes, setProcesses] = useState<ProcessInfo[]>([]);
  const [processesLoading, setProcessesLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sampling, setSampling] = useState(false);
  const [recording, setRecording] = useState(false);
  const [lastStutter, setLastStutter] = useState(false);
  const recordingRef = useRef(false);

  // Sampling runs while the page is shown, and only then.
  useEffect(() => {
    const live = useLiveSampleStore.getState();
    live.reset();
    const sampler = createLiveSampler({
      getRealtimeStats: api.getRealtimeStats,
      watchRealtimeStats: api.watchRealtimeStats,
      recordFrame: api.recordFrame,
      analyzeBottleneck: api.analyzeBottleneck,
      isRecording: () => recordingRef.current,
      now: () => Date.now(),
      // The sample goes to the store its cards read; the page itself re-renders only when an
      // error shown before is cleared.
      onSample: (s) => {
        live.push(s);
        setError(null);
      },
      onStutter: setLastStutter,
      // An unchanged verdict keeps its object, so the memoised panel is not redrawn.
      onVerdict: (v) => setVerdict((old) => (old && JSON.stringify(old) === JSON.stringify(v) ? old : v)),
      onError: setError,
      setInterval: (fn, ms) => window.setInterval(fn, ms),
      clearInterval: (h) => window.clearInterval(h as number),
    });
    sampler.start();
    setSampling(true);
    return () => {
      sampler.stop();
      setSampling(false);
      live.reset();
    };
  }, []);

  // The timed refresh is silent; only the player's own click spins the button.
  const refreshProcesses = useCallback(async (shown: boolean) => {
    if (shown) setProcessesLoading(true);
    try {
      const list = await api.getTopProcesses();
      setProcesses((old) => (JSON.stringify(old) === JSON.stringify(list) ? old : list));
    } catch (e) {
      setError(errorText(e));
    } finally {
      if (shown) setProcessesLoading(false);
    }
  }, []);
  const refreshProcessesNow = useCallback(() => void refreshProcesses(true), [refreshProcesses]);

  useEffect(() => {
    void refreshProcesses(false);
    const handle = window.setInterval(() => void refreshProcesses(false), PROCESS_INTERVAL_MS);
    return () => window.clearInterval(handle);
  }, [refreshProcesses]);

  const toggleRecording = async () => {
    if (!recordingRef.current) {
      setError(null);
      try {
        await api.startRecording();
        recordingRef.current = true;
        setRecording(true);
        setLastStutter(false);
      } catch (e) {
        setError(errorText(e));
      }
      return;
    }
    recordingRef.current = false;
    setRecording(false);
    try {
      await api.stopRecording();
    } catch (e) {
      setError(errorText(e));
    }
    setTab("recordings");
  };

  const onTabError = useCallback((text: string | null) => setError(text), []);
  const tabs = useMemo(() => (["monitor", "recordings", "deep"] as const).map((k) => ({ key: k, label: t(`tabs.${k}`) })), [t]);

  return (
    <div className="pb-8">
      <PageHeader title={t("title")} subtitle={t("subtitle")}>
        <div className="flex items-center gap-3">
          <span
            className={cn(
              "inline-flex items-center gap-1.5 rounded-full border px-2.5 py-1 text-xs font-semibold",
              sampling ? "border-success/40 bg-success/10 text-success" : "border-border text-muted-foreground",
            )}
            data-testid="live-indicator"
          >
            {/* No endless pulse: an animation that never stops repaints the window every frame. */}
            {sampling ? <Radio className="h-3.5 w-3.5" /> : <CircleDot className="h-3.5 w-3.5" />}
            {sampling ? t("live") : t("stopped")}
          </span>
          <Button className={recording ? undefined : LIGHT_PRIMARY} variant={recording ? "danger" : "primary"} onClick={() => void toggleRecording()} data-testid="record-button">
            {recording ? <Square className="h-4 w-4" /> : <CircleDot className="h-4 w-4" />}
            {recording ? t("stop") : t("record")}
          </Button>
        </div>
      </PageHeader>

      <div className="mb-5 space-y-2">
        <div className="flex gap-3 rounded-lg border border-accent/40 bg-accent/10 p-4">
          <FlaskConical className="mt-0.5 h-4 w-4 shrink-0 text-accent [.light_&]:text-orange-700" />
          <div>
            <div className="text-sm font-semibold">{t("betaTitle")}</div>
            <p className="mt-0.5 text-[13px] text-foreground/85">{t("betaText")}</p>
          </div>
        </div>
        {recording && (
          <div className="flex items-center gap-2 rounded-lg border border-red-500/40 bg-red-500/10 px-4 py-2.5 text-[13px]" data-testid="recording-line">
            <span className="h-2 w-2 rounded-full bg-red-500" />
            {t("recordingLine")}
            {lastStutter && <span className={cn("ml-auto text-xs font-semibold", toneText.red)}>{t("lastStutter")}</span>}
          </div>
        )}
        {error && (
          <div className="flex items-center gap-2 text-[13px] text-danger" role="alert" data-testid="analyzer-error">
            <AlertTriangle className="h-4 w-4" />
            <span className="selectable">{error}</span>
          </div>
        )}
      </div>

      <Tabs.Root value={tab} onValueChange={(v) => setTab(v as Tab)}>
        <Tabs.List className="mb-5 inline-flex gap-1 rounded-lg border bg-card p-1" aria-label={t("title")}>
          {tabs.map(({ key, label }) => (
            <Tabs.Trigger
              key={key}
              value={key}
              className="rounded-md px-4 py-1.5 text-sm font-medium text-muted-foreground transition-colors hover:text-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60 data-[state=active]:bg-primary/15 data-[state=active]:text-foreground"
            >
              {label}
            </Tabs.Trigger>
          ))}
        </Tabs.List>
        <Tabs.Content value="monitor" className="focus-visible:outline-none">
          <MonitorTab
            verdict={verdict}
            processes={processes}
            onRefreshProcesses={refreshProcessesNow}
            processesLoading={processesLoading}
          />
        </Tabs.Content>
        <Tabs.Content value="recordings" className="focus-visible:outline-none">
          <RecordingsTab lang={lang} onError={onTabError} />
        </Tabs.Content>
        <Tabs.Content value="deep" className="focus-visible:outline-none">
          <DeepTab processes={processes} />
        </Tabs.Content>
      </Tabs.Root>
    </div>
  );
}
