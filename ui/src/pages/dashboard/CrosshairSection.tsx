import { Crosshair } from "lucide-react";
import { useTranslation } from "react-i18next";
import { CrosshairPreview } from "../../components/CrosshairPreview";
import { Section } from "../../components/ui/Section";
import { configCrosshair, hasCrosshair, previewAspect } from "../../lib/dashboardFigures";
import { useGameStore } from "../../stores/game";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { Row } from "./parts";

/** The crosshair of the game's configuration (not the editor's). */
export function CrosshairSection({ className }: { className?: string }) {
  const { t } = useTranslation("dashboard");
  const config = useGameStore((s) => s.config);
  const detection = useGameStore((s) => s.detection);
  const detecting = useGameStore((s) => s.gameLoading);
  const viewmodel = useGameSettingsStore((s) => s.viewmodel);
  const hud = useGameSettingsStore((s) => s.hud);
  const video = useGameSettingsStore((s) => s.video);
  const c = config?.crosshair;
  const configured = hasCrosshair(config) && c !== undefined;
  const text = (v: string | null | undefined) => (v === null || v === undefined || v === "" ? t("none") : v);
  const flag = (v: string | null | undefined) => (v === "1" ? t("crosshair.on") : t("crosshair.off"));

  return (
    <Section icon={<Crosshair className="h-4 w-4" />} title={t("crosshair.title")} className={className}>
      {!configured ? (
        <p className="text-sm text-muted-foreground" data-testid="crosshair-missing">
          {detecting ? t("crosshair.loading") : t("crosshair.missing")}
        </p>
      ) : (
        <div className="grid gap-5 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
          <CrosshairPreview
            params={configCrosshair(config)}
            viewmodel={viewmodel}
            hud={hud}
            scene={0}
            mode={previewAspect(video) === "4:3" ? "native-43" : "native"}
            resolution={`${video.resWidth}×${video.resHeight}`}
            label={t("crosshair.title")}
          />
          <div className="grid content-start gap-x-4 sm:grid-cols-2" data-testid="crosshair-figures">
            <Row label={t("crosshair.style")} value={text(c.style)} mono />
            <Row label={t("crosshair.size")} value={text(c.size)} mono />
            <Row label={t("crosshair.gap")} value={text(c.gap)} mono />
            <Row label={t("crosshair.thickness")} value={text(c.thickness)} mono />
            <Row label={t("crosshair.dot")} value={flag(c.dot)} />
            <Row label={t("crosshair.outline")} value={flag(c.outline)} />
            <Row
              label={t("crosshair.profile")}
              value={detection?.steam_id ?? t("crosshair.sharedCfg")}
              hint={t("crosshair.profileHint")}
              mono
            />
          </div>
        </div>
      )}
    </Section>
  );
}
