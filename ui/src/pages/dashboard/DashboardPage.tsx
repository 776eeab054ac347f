import {
  AlertTriangle, CheckCircle2, Cloud, Cpu, Crosshair, FileCheck2, FolderOpen, HardDrive, Loader2, Monitor, MousePointer2, Search, XCircle,
} from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { PageHeader, Section } from "../../components/ui/Section";
import { useGameDetection } from "../../hooks/useGameDetection";
import { registerTexts } from "../../i18n";
import { api, shell } from "../../lib/client";
import { frequency, gigabytes, memoryUsePercent } from "../../lib/dashboardFigures";
import { mouseFigures } from "../../lib/mouseFigures";
import { backendText } from "../../lib/backendTexts";
import { notFoundReason } from "../../lib/notFoundReason";
import { useGameStore } from "../../stores/game";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { useSteamProfileLabelsStore } from "../../stores/steamProfileLabels";
import { CrosshairSection } from "./CrosshairSection";
import { Chip, MiniTile, Placeholder, Row, Tile } from "./parts";
import { ProfilesList } from "./ProfilesList";
import { ensureSystemInfo } from "./systemInfo";
import { texts } from "./texts";

registerTexts("dashboard", texts);

export default function DashboardPage() {
  const { t, i18n } = useTranslation("dashboard");
  const { detection, loading: detecting, error: gameError, detect, selectProfile } = useGameDetection();
  const config = useGameStore((s) => s.config);
  const systemInfo = useGameStore((s) => s.systemInfo);
  const systemLoading = useGameStore((s) => s.systemLoading);
  const systemError = useGameStore((s) => s.systemError);
  const mouse = useGameSettingsStore((s) => s.mouse);
  const video = useGameSettingsStore((s) => s.video);
  const labels = useSteamProfileLabelsStore((s) => s.labels);
  const [cloud, setCloud] = useState(false);

  useEffect(() => {
    void ensureSystemInfo();
    let live = true;
    api.checkSteamCloudSync().then(
      (on) => live && setCloud(on === true),
      () => live && setCloud(false),
    );
    return () => {
      live = false;
    };
  }, []);

  const found = detection?.found === true;
  const configRead = Object.keys(config?.raw ?? {}).length > 0;
  const figures = mouseFigures(mouse);
  const gb = (mb: number | null | undefined) => {
    const v = gigabytes(mb);
    return v === null ? t("none") : t("gb", { n: v });
  };
  const freq = (mhz: number | null | undefined) => {
    const f = frequency(mhz);
    return f === null ? t("none") : t(f.unit, { n: f.value });
  };
  const memUse = systemInfo ? memoryUsePercent(systemInfo.ram.total_mb, systemInfo.ram.available_mb) : null;

  const pickFolder = async () => {
    const path = await shell.pickFolder(t("cs2.pickerTitle"));
    if (typeof path === "string" && path.trim() !== "") await detect(path);
  };

  const reason = notFoundReason(detection, gameError);
  // The back end refuses a folder in Russian; the English page shows its translation.
  const errorShown = gameError ? backendText(gameError, i18n.language === "en" ? "en" : "ru") : null;
  const activeProfile = detection?.steam_id ?? null;
  const systemPending = !systemInfo && (systemLoading || !systemError);

  return (
    <div className="pb-8">
      <PageHeader title={t("title")} subtitle={t("subtitle")} />
      <div className="-mt-3 mb-5 flex flex-wrap gap-2" data-testid="chips">
        {detecting ? (
          <Chip tone="busy" icon={<Loader2 className="h-3.5 w-3.5 animate-spin" />}>{t("chips.detecting")}</Chip>
        ) : found ? (
          <Chip tone="ok" icon={<CheckCircle2 className="h-3.5 w-3.5" />}>{t("chips.found")}</Chip>
        ) : (
          <Chip tone="bad" icon={<XCircle className="h-3.5 w-3.5" />}>{t("chips.notFound")}</Chip>
        )}
        {configRead ? (
          <Chip tone="ok" icon={<FileCheck2 className="h-3.5 w-3.5" />}>{t("chips.configRead")}</Chip>
        ) : (
          <Chip tone="busy" icon={<FileCheck2 className="h-3.5 w-3.5" />}>{t("chips.configMissing")}</Chip>
        )}
        {cloud ? (
          <Chip tone="warn" icon={<AlertTriangle className="h-3.5 w-3.5" />}>{t("chips.cloudOn")}</Chip>
        ) : (
          <Chip tone="ok" icon={<Cloud className="h-3.5 w-3.5" />}>{t("chips.cloudOk")}</Chip>
        )}
      </div>

      <div className="mb-5 grid gap-4 md:grid-cols-3">
        <Tile
          testId="tile-mouse"
          icon={<MousePointer2 className="h-3.5 w-3.5" />}
          label={t("tiles.mouse")}
          value={
            <>
              {figures.cmPer360.toFixed(1)}
              <span className="text-sm font-normal text-muted-foreground">{t("tiles.cmPer360")}</span>
            </>
          }
          detail={t("tiles.edpiDetail", { edpi: Math.round(figures.edpi), category: t(`tiles.categories.${figures.category}`).toLowerCase() })}
        />
        <Tile
          testId="tile-video"
          icon={<Monitor className="h-3.5 w-3.5" />}
          label={t("tiles.video")}
          value={`${video.resWidth}×${video.resHeight}`}
          detail={
            t("tiles.hz", { n: video.refreshRate }) +
            (video.displayMode === 1 ? t("tiles.fullscreen") : video.displayMode === 2 ? t("tiles.borderless") : t("tiles.windowed"))
          }
        />
        <Tile
          testId="tile-system"
          icon={<Cpu className="h-3.5 w-3.5" />}
          label={t("tiles.system")}
          value={systemInfo ? gb(systemInfo.ram.total_mb) : systemPending ? t("tiles.loading") : t("none")}
          detail={systemInfo ? `${systemInfo.os.name} ${systemInfo.os.version}` : systemPending ? t("tiles.loadingDetail") : ""}
        />
      </div>

      <div className="grid gap-5 xl:grid-cols-2">
        <Section icon={<Cpu className="h-4 w-4" />} title={t("hardware.title")}>
          {!systemInfo ? (
            systemPending ? <Placeholder lines={5} /> : <p className="text-sm text-danger">{t("hardware.error")}</p>
          ) : (
            <div className="space-y-4">
              <div>
                <h3 className="text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t("hardware.cpu")}</h3>
                <div className="divide-y divide-border/60">
                  <Row label={t("hardware.model")} value={systemInfo.cpu.brand || t("unknown")} />
                  <Row label={t("hardware.cores")} value={`${systemInfo.cpu.cores} / ${systemInfo.cpu.logical_processors}`} mono />
                  <Row label={t("hardware.maxClock")} value={freq(systemInfo.cpu.frequency_mhz)} hint={t("hardware.maxClockHint")} mono />
                </div>
              </div>
              <div>
                <h3 className="text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t("hardware.gpuAndMemory")}</h3>
                <div className="divide-y divide-border/60">
                  {systemInfo.gpus.length > 0 ? (
                    <>
                      <Row label={t("hardware.gpu")} value={systemInfo.gpus[0].model} />
                      <Row label={t("hardware.vram")} value={gb(systemInfo.gpus[0].vram_mb)} mono />
                      {systemInfo.gpus[0].driver_version && <Row label={t("hardware.driver")} value={systemInfo.gpus[0].driver_version} mono />}
                    </>
                  ) : (
                    <Row label={t("hardware.gpu")} value={t("hardware.noGpu")} />
                  )}
                  <Row
                    label={t("hardware.ram")}
                    value={t("hardware.ramTotal", { total: gb(systemInfo.ram.total_mb) })}
                    hint={t("hardware.ramHint", { available: gb(systemInfo.ram.available_mb), p: memUse ?? 0 })}
                    mono
                  />
                  <Row label={t("hardware.os")} value={`${systemInfo.os.name} ${systemInfo.os.version}`} />
                </div>
              </div>
            </div>
          )}
        </Section>

        <Section icon={<Crosshair className="h-4 w-4" />} title={t("cs2.title")}>
          {detecting && !detection ? (
            <Placeholder lines={4} />
          ) : found && detection ? (
            <div data-testid="cs2-found">
              <div className="flex items-center gap-2 text-sm font-semibold text-success">
                <CheckCircle2 className="h-4 w-4" />
                {t("cs2.detected")}
              </div>
              <p className="selectable mt-1 break-all font-mono text-[12px] text-muted-foreground">{detection.install_path}</p>
              <div className="mt-2 divide-y divide-border/60">
                <Row label={t("cs2.configs")} value={configRead ? t("cs2.configsRead") : t("cs2.configsMissing")} hint={t("cs2.configsHint")} />
                <Row
                  label={t("cs2.profile")}
                  value={(activeProfile && labels[activeProfile]) || activeProfile || t("none")}
                  hint={activeProfile ? t("cs2.steamIdHint", { id: activeProfile }) : undefined}
                />
              </div>
              {detection.steam_profiles.length > 1 && (
                <ProfilesList
                  profiles={detection.steam_profiles}
                  activeId={activeProfile}
                  disabled={detecting}
                  onSelect={(p) => void selectProfile(p)}
                />
              )}
              {errorShown && <p lang={errorShown.lang} className="selectable mt-3 text-xs text-danger">{errorShown.text}</p>}
              <Button className="mt-4" variant="outline" size="sm" onClick={() => void pickFolder()} disabled={detecting}>
                <FolderOpen className="h-3.5 w-3.5" />
                {t("cs2.changePath")}
              </Button>
            </div>
          ) : (
            <div data-testid="cs2-not-found">
              <div className="flex items-center gap-2 text-sm font-semibold text-danger">
                <XCircle className="h-4 w-4" />
                {t("cs2.notDetected")}
              </div>
              {reason && (
                <p className="mt-2 text-[13px]" data-testid="not-found-reason" data-reason={reason}>
                  {t(`cs2.reasons.${reason}`)}
                </p>
              )}
              {errorShown && <p lang={errorShown.lang} className="selectable mt-1 font-mono text-xs text-danger">{errorShown.text}</p>}
              <p className="mt-2 text-[13px] text-muted-foreground">{t("cs2.notDetectedText")}</p>
              <Button className="mt-4 [.light_&]:bg-cyan-800" variant="primary" size="sm" onClick={() => void pickFolder()} disabled={detecting}>
                {detecting ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Search className="h-3.5 w-3.5" />}
                {t("cs2.pickPath")}
              </Button>
            </div>
          )}
        </Section>

        <Section icon={<MousePointer2 className="h-4 w-4" />} title={t("mouse.title")}>
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-4" data-testid="mouse-section">
            <MiniTile label={t("mouse.dpi")} value={mouse.myDpi} />
            <MiniTile label={t("mouse.edpi")} value={Math.round(figures.edpi)} />
            <MiniTile label={t("mouse.turn")} value={figures.cmPer360.toFixed(1)} unit={t("mouse.padUnit")} />
            <MiniTile label={t("mouse.pad")} value={`${mouse.mousepadWidthCm}×${mouse.mousepadHeightCm}`} unit={t("mouse.padUnit")} />
          </div>
          <div className="mt-3 rounded-md border bg-background/40 px-3 py-2.5">
            <div className="font-mono text-sm font-semibold">{t("mouse.turns", { n: figures.turnsAcrossPad.toFixed(2) })}</div>
            <p className="mt-1 text-xs text-muted-foreground">{t("mouse.turnsHint")}</p>
          </div>
        </Section>

        <Section icon={<HardDrive className="h-4 w-4" />} title={t("memory.title")}>
          {!systemInfo ? (
            systemPending ? <Placeholder lines={3} /> : <p className="text-sm text-danger">{t("memory.error")}</p>
          ) : (
            <div>
              <div className="mb-1 flex justify-between text-xs">
                <span className="text-muted-foreground">{t("memory.use")}</span>
                <span className="font-mono">{memUse ?? 0}%</span>
              </div>
              <div className="h-2 overflow-hidden rounded-full bg-muted" role="meter" aria-label={t("memory.use")} aria-valuenow={memUse ?? 0} aria-valuemin={0} aria-valuemax={100}>
                <div className="h-full rounded-full bg-primary" style={{ width: `${Math.min(100, Math.max(0, memUse ?? 0))}%` }} />
              </div>
              <div className="mt-3 divide-y divide-border/60">
                <Row label={t("memory.total")} value={gb(systemInfo.ram.total_mb)} mono />
                <Row label={t("memory.free")} value={gb(systemInfo.ram.available_mb)} mono />
                <Row label={t("memory.arch")} value={systemInfo.os.arch} mono />
              </div>
            </div>
          )}
        </Section>

        <CrosshairSection className="xl:col-span-2" />
      </div>
    </div>
  );
}
