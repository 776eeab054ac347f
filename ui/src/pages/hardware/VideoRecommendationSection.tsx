import { Loader2, MonitorPlay, Wand2, X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { Section } from "../../components/ui/Section";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { videoFieldsFromRecommendation } from "../../lib/hardwareReport";
import type { HardwareAnalysis, VideoRecommendation } from "../../lib/types";
import { useGameSettingsStore } from "../../stores/gameSettings";

const NS = "hardware";

// The light theme's cyan is too pale behind white text; darkened here.
const lightPrimary = "[.light_&]:bg-cyan-700 [.light_&]:hover:bg-cyan-800";

const presetColour: Record<string, string> = {
  Low: "text-danger",
  Medium: "text-amber-400 [.light_&]:text-amber-700",
  High: "text-primary [.light_&]:text-cyan-700",
  Ultra: "text-success",
};

export function VideoRecommendationSection({ analysis }: { analysis: HardwareAnalysis }) {
  const { t } = useTranslation(NS);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [answer, setAnswer] = useState<VideoRecommendation | null>(null);

  const recommend = async () => {
    setRunning(true);
    setError(null);
    try {
      setAnswer(await api.recommendVideoSettings(analysis));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setRunning(false);
    }
  };

  const apply = () => {
    if (!answer) return;
    const { setField } = useGameSettingsStore.getState();
    for (const [field, value] of Object.entries(videoFieldsFromRecommendation(answer.config)))
      setField("video", field as keyof ReturnType<typeof useGameSettingsStore.getState>["video"] & string, value);
    setAnswer(null);
  };

  return (
    <Section
      icon={<MonitorPlay className="h-4 w-4" />}
      title={t("videoTitle")}
      id="hw-video"
      actions={
        <Button variant="primary" size="sm" className={lightPrimary} disabled={running} onClick={() => void recommend()}>
          {running ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Wand2 className="h-3.5 w-3.5" />}
          {running ? t("analysing") : t("recommend")}
        </Button>
      }
    >
      {error && <p className="selectable text-sm text-danger">{error}</p>}
      {answer && (
        <div className="rounded-md border bg-background/40 p-3 text-sm" data-testid="video-recommendation">
          <div className="flex items-center justify-between gap-3">
            <span className={cn("text-base font-bold", presetColour[answer.preset_name] ?? presetColour.Medium)}>
              {t("preset", { name: answer.preset_name })}
            </span>
            <Button size="icon" variant="ghost" aria-label={t("closeRecommendation")} title={t("closeRecommendation")} onClick={() => setAnswer(null)}>
              <X className="h-4 w-4" />
            </Button>
          </div>
          <ul className="mt-2 space-y-0.5" lang="ru">
            {answer.reasons.map((r, i) => (
              <li key={i}>
                <span className="font-medium">{r.setting}</span> {"→ "}
                <span className="font-semibold">{r.value}</span>
                {": "}
                <span className="text-muted-foreground">{r.reason}</span>
              </li>
            ))}
          </ul>
          {answer.warnings.length > 0 && (
            <ul className="mt-2 space-y-0.5 text-amber-400 [.light_&]:text-amber-700" lang="ru">
              {answer.warnings.map((w, i) => (
                <li key={i}>⚠ {w}</li>
              ))}
            </ul>
          )}
          <Button className={cn("mt-3", lightPrimary)} variant="primary" size="sm" onClick={apply}>
            {t("applyToConstructor")}
          </Button>
        </div>
      )}
      <p className="mt-2 text-xs text-muted-foreground">{t("afterApply")}</p>
    </Section>
  );
}
