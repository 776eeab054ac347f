import { Cpu, Loader2, RotateCcw, Save } from "lucide-react";
import { NS } from "./texts";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { ChoiceGroup } from "../../components/ui/ChoiceGroup";
import { NumberBox } from "../../components/ui/NumberBox";
import { Switch } from "../../components/ui/Switch";
import { cn } from "../../components/ui/cn";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { DEFAULT_GAME_SETTINGS, type GameSettings } from "../../lib/gameSettings";
import { recommendationValues, REFRESH_RATES, VIDEO_PRESETS, VIDEO_RESOLUTIONS, videoConfigInput } from "../../lib/settingsModel";
import { notify } from "../../lib/toast";
import type { VideoRecommendation } from "../../lib/types";
import { useGameStore } from "../../stores/game";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { Panel, SubTitle } from "./parts";

type VideoField = keyof GameSettings["video"];
const LEVEL_KEYS = ["veryLow", "low", "medium", "high", "veryHigh"] as const;
const PRESET_TONE: Record<string, string> = {
  low: "text-danger", medium: "text-accent", high: "text-success", ultra: "text-primary",
};

export function VideoTab() {
  const { t } = useTranslation(NS);
  const video = useGameSettingsStore((s) => s.video);
  const setField = useGameSettingsStore((s) => s.setField);
  const detection = useGameStore((s) => s.detection);
  const hardware = useGameStore((s) => s.hardware);
  const [writing, setWriting] = useState(false);
  const [recommending, setRecommending] = useState(false);
  const [recommendation, setRecommendation] = useState<VideoRecommendation | null>(null);
  const [recommendError, setRecommendError] = useState<string | null>(null);
  const set = (field: VideoField) => (v: unknown) => setField("video", field, v);
  const merge = (values: Partial<GameSettings["video"]>) =>
    useGameSettingsStore.setState((s) => ({ video: { ...s.video, ...values } }));
  const levels = (from: number, count: number) => LEVEL_KEYS.slice(from, from + count).map((k, i) => ({ value: i, label: t(`video.levels.${k}`) }));

  const write = async () => {
    const dir = detection?.found ? detection.userdata_cfg_path : null;
    if (!dir) {
      notify.error(t("toast.gameNotFound"));
      return;
    }
    setWriting(true);
    try {
      const path = await api.writeVideoConfig(dir, videoConfigInput(video));
      notify.success(t("toast.videoWritten", { path }));
    } catch (e) {
      notify.error(errorText(e));
    } finally {
      setWriting(false);
    }
  };

  const recommend = async () => {
    if (!hardware) return;
    setRecommending(true);
    setRecommendError(null);
    try {
      setRecommendation(await api.recommendVideoSettings(hardware));
    } catch (e) {
      setRecommendError(errorText(e));
    } finally {
      setRecommending(false);
    }
  };

  const modeLabel = [t("video.modes.windowed"), t("video.modes.fullscreen"), t("video.modes.borderless")][video.displayMode] ?? String(video.displayMode);
  const shaderLabel = levels(1, 4)[video.shaderQuality]?.label ?? String(video.shaderQuality);
  const shadowLabel = levels(0, 5)[video.shadowQuality]?.label ?? String(video.shadowQuality);
  const reflexLabel = [t("video.reflexModes.off"), t("video.reflexModes.on"), t("video.reflexModes.boost")][video.lowLatency] ?? String(video.lowLatency);
  const summary: [string, string][] = [
    [t("video.summaryResolution"), `${video.resWidth}×${video.resHeight} @ ${video.refreshRate}Hz`],
    [t("video.summaryMode"), modeLabel],
    [t("video.summaryShaders"), shaderLabel],
    [t("video.summaryShadows"), shadowLabel],
    [t("video.summaryMsaa"), video.msaaSamples ? `${video.msaaSamples}x` : t("common.off")],
    [t("video.summaryReflex"), reflexLabel],
    [t("video.summaryVsync"), video.vsync ? t("common.on") : t("common.off")],
  ];

  return (
    <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_320px]">
      <div className="space-y-4">
        <Panel
          title={t("video.resolution")}
          actions={
            <Button size="sm" variant="outline" onClick={() => useGameSettingsStore.setState({ video: { ...DEFAULT_GAME_SETTINGS.video } })}>
              <RotateCcw className="h-3.5 w-3.5" />
              {t("video.reset")}
            </Button>
          }
        >
          <ChoiceGroup
            label={t("video.resolution")}
            value={VIDEO_RESOLUTIONS.find((r) => r.width === video.resWidth && r.height === video.resHeight)?.label ?? null}
            onChange={(label) => {
              const r = VIDEO_RESOLUTIONS.find((x) => x.label === label)!;
              merge({ resWidth: r.width, resHeight: r.height, aspectRatioMode: r.aspectRatioMode });
            }}
            options={VIDEO_RESOLUTIONS.map((r) => ({ value: r.label, label: r.label }))}
          />
          <div className="flex flex-wrap gap-4">
            <label className="text-xs">
              <span className="mb-1 block text-muted-foreground">{t("video.width")}</span>
              <NumberBox label={t("video.width")} value={video.resWidth} min={640} max={7680} step={1} fallback={1920} onChange={set("resWidth")} />
            </label>
            <label className="text-xs">
              <span className="mb-1 block text-muted-foreground">{t("video.height")}</span>
              <NumberBox label={t("video.height")} value={video.resHeight} min={480} max={4320} step={1} fallback={1080} onChange={set("resHeight")} />
            </label>
          </div>
          <SubTitle>{t("video.displayMode")}</SubTitle>
          <ChoiceGroup
            label={t("video.displayMode")}
            value={video.displayMode}
            onChange={set("displayMode")}
            options={[
              { value: 0, label: t("video.modes.windowed") },
              { value: 1, label: t("video.modes.fullscreen") },
              { value: 2, label: t("video.modes.borderless") },
            ]}
          />
          <SubTitle>{t("video.refresh")}</SubTitle>
          <ChoiceGroup label={t("video.refresh")} value={video.refreshRate} onChange={set("refreshRate")} options={REFRESH_RATES.map((r) => ({ value: r, label: `${r} Hz` }))} />
        </Panel>

        <Panel title={t("video.presets")}>
          {!hardware ? (
            <p className="rounded-md border border-dashed px-3 py-2 text-xs text-muted-foreground" data-testid="no-analysis">
              {t("video.noAnalysis")}
            </p>
          ) : (
            <div className="rounded-md border px-3 py-2">
              <Button size="sm" variant="secondary" onClick={() => void recommend()} disabled={recommending}>
                {recommending ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Cpu className="h-3.5 w-3.5" />}
                {recommending ? t("video.analysing") : t("video.recommend")}
              </Button>
              {recommendError && <p className="mt-2 text-xs text-danger">{t("video.recommendError", { error: recommendError })}</p>}
              {recommendation && (
                <div className="mt-2 space-y-1 text-xs">
                  <div className={cn("text-sm font-semibold", PRESET_TONE[recommendation.preset_name.toLowerCase()])}>{recommendation.preset_name}</div>
                  <ul className="space-y-0.5">
                    {recommendation.reasons.map((r, i) => (
                      <li key={i}>
                        <span className="font-mono">{r.setting}</span> → {r.value}: <span className="text-muted-foreground">{r.reason}</span>
                      </li>
                    ))}
                  </ul>
                  {recommendation.warnings.map((w, i) => (
                    <p key={i} className="text-accent">
                      {w}
                    </p>
                  ))}
                  <Button size="sm" variant="primary" onClick={() => merge(recommendationValues(recommendation))}>
                    {t("video.applyRecommendation")}
                  </Button>
                </div>
              )}
            </div>
          )}
          <div className="grid gap-2 sm:grid-cols-3">
            {VIDEO_PRESETS.map((p) => (
              <button
                key={p.name}
                type="button"
                onClick={() => merge(p.values)}
                className="rounded-md border bg-background/40 p-3 text-left hover:border-primary/50 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
              >
                <div className="text-sm font-semibold">{p.name}</div>
                <div className="text-xs text-muted-foreground">{t(`video.presetTexts.${p.name}`)}</div>
              </button>
            ))}
          </div>
        </Panel>

        <Panel title={t("video.details")}>
          {(
            [
              ["shaders", "shaderQuality", levels(1, 4)],
              ["textures", "textureDetail", levels(0, 4)],
              ["particles", "particleDetail", levels(0, 4)],
              ["shadows", "shadowQuality", levels(0, 5)],
              ["ao", "aoDetail", levels(0, 5)],
            ] as const
          ).map(([key, field, options]) => (
            <div key={field}>
              <SubTitle>{t(`video.${key}`)}</SubTitle>
              <ChoiceGroup label={t(`video.${key}`)} value={video[field]} onChange={set(field)} options={[...options]} className="mt-1" />
            </div>
          ))}
          <SubTitle>{t("video.filtering")}</SubTitle>
          <ChoiceGroup
            label={t("video.filtering")}
            value={video.textureFilterQuality}
            onChange={set("textureFilterQuality")}
            options={(["bilinear", "trilinear", "aniso2", "aniso4", "aniso8", "aniso16"] as const).map((k, i) => ({ value: i, label: t(`video.filters.${k}`) }))}
          />
          <SubTitle>{t("video.msaa")}</SubTitle>
          <ChoiceGroup
            label={t("video.msaa")}
            value={video.msaaSamples}
            onChange={set("msaaSamples")}
            options={[{ value: 0, label: t("common.off") }, { value: 2, label: "2x" }, { value: 4, label: "4x" }, { value: 8, label: "8x" }]}
          />
        </Panel>

        <Panel title={t("video.performance")}>
          <Switch label={t("video.vsync")} checked={video.vsync === 1} onChange={(on) => setField("video", "vsync", on ? 1 : 0)} />
          <Switch label={t("video.cmaa")} checked={video.cmaaEnable} onChange={set("cmaaEnable")} />
          <Switch label={t("video.highDpi")} checked={video.highDpi} onChange={set("highDpi")} />
          <SubTitle>{t("video.reflex")}</SubTitle>
          <ChoiceGroup
            label={t("video.reflex")}
            value={video.lowLatency}
            onChange={set("lowLatency")}
            options={[
              { value: 0, label: t("video.reflexModes.off") },
              { value: 1, label: t("video.reflexModes.on") },
              { value: 2, label: t("video.reflexModes.boost") },
            ]}
          />
        </Panel>
      </div>

      <div>
        <Panel title={t("video.settings")} className="xl:sticky xl:top-0">
          <Button variant="primary" className="w-full" disabled={writing || !detection?.found} onClick={() => void write()}>
            {writing ? <Loader2 className="h-4 w-4 animate-spin" /> : <Save className="h-4 w-4" />}
            {writing ? t("video.writing") : t("video.write")}
          </Button>
          <p className="text-xs text-muted-foreground">{t("video.explanation")}</p>
          <p className="text-xs font-medium text-danger">{t("video.closeGame")}</p>
          <SubTitle>{t("video.summary")}</SubTitle>
          <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-xs" data-testid="video-summary">
            {summary.map(([k, v]) => (
              <div key={k} className="contents">
                <dt className="text-muted-foreground">{k}</dt>
                <dd className="text-right font-medium">{v}</dd>
              </div>
            ))}
          </dl>
          <ul className="list-disc space-y-1 pl-4 text-xs text-muted-foreground">
            {(t("video.tips", { returnObjects: true }) as string[]).map((tip) => (
              <li key={tip}>{tip}</li>
            ))}
          </ul>
        </Panel>
      </div>
    </div>
  );
}
