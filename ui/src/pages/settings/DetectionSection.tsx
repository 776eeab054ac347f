import { CheckCircle2, Crosshair, FolderOpen, Loader2, RefreshCw, XCircle } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { Section } from "../../components/ui/Section";
import { registerTexts } from "../../i18n";
import { shell } from "../../lib/client";
import { describeError } from "../../lib/errors";
import { notFoundReason } from "../../lib/notFoundReason";
import { useGameStore } from "../../stores/game";
import { gameLoader } from "../../stores/loader";
import { texts } from "./texts";

registerTexts("settings", texts);

function PathRow({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="grid grid-cols-[140px_1fr] items-baseline gap-3 py-1.5">
      <div className="text-xs text-muted-foreground">{label}</div>
      <div className="selectable break-all font-mono text-[12px] text-foreground/90">{value}</div>
    </div>
  );
}

export function DetectionSection() {
  const detection = useGameStore((s) => s.detection);
  const loading = useGameStore((s) => s.gameLoading);
  const error = useGameStore((s) => s.gameError);
  const { t } = useTranslation("settings");
  const { t: tShell } = useTranslation();
  const reason = notFoundReason(detection, error);
  const shown = error ? describeError(error, tShell) : null;

  const pick = async () => {
    const folder = await shell.pickFolder(t("notFound.pickTitle"));
    if (folder) await gameLoader.detect(folder);
  };

  return (
    <Section
      icon={<Crosshair className="h-4 w-4" />}
      title={t("detection.title")}
      actions={
        <Button size="icon" variant="ghost" aria-label={t("detection.refresh")} title={t("detection.refresh")} disabled={loading} onClick={() => void gameLoader.detect()}>
          <RefreshCw className={loading ? "h-4 w-4 animate-spin" : "h-4 w-4"} />
        </Button>
      }
    >
      {!detection ? (
        <div className="flex items-center gap-2 text-sm text-muted-foreground">
          {loading && <Loader2 className="h-4 w-4 animate-spin" />}
          {t("detection.loading")}
        </div>
      ) : (
        <div>
          <div className="flex items-center gap-2">
            {detection.found ? (
              <span className="inline-flex items-center gap-1.5 rounded-full border border-success/40 bg-success/10 px-2.5 py-1 text-xs font-semibold text-success">
                <CheckCircle2 className="h-3.5 w-3.5" /> {t("detection.found")}
              </span>
            ) : (
              <span className="inline-flex items-center gap-1.5 rounded-full border border-accent/40 bg-accent/10 px-2.5 py-1 text-xs font-semibold text-accent">
                <XCircle className="h-3.5 w-3.5" /> {t("detection.notFound")}
              </span>
            )}
          </div>
          {detection.found && (
            <div className="mt-3 divide-y divide-border/60 rounded-md border bg-background/40 px-3">
              <PathRow label={t("detection.cfgPath")} value={detection.cfg_path ?? "—"} />
              <PathRow label={t("detection.userdataPath")} value={detection.userdata_cfg_path ?? "—"} />
              <PathRow label={t("detection.steamId")} value={detection.steam_id ?? "—"} />
            </div>
          )}
        </div>
      )}
      {reason && (
        <div className="mt-3 rounded-md border border-accent/40 bg-accent/[0.06] p-3 text-sm" data-testid="not-found-reason">
          <p className="font-medium">{t(`notFound.${reason}`)}</p>
          <p className="mt-1 text-xs text-muted-foreground">{t("notFound.hint")}</p>
          <Button className="mt-3" size="sm" variant="outline" disabled={loading} onClick={() => void pick()}>
            <FolderOpen className="h-3.5 w-3.5" />
            {t("notFound.pick")}
          </Button>
        </div>
      )}
      {shown && (
        <div className="mt-3 text-xs">
          <p className="text-danger">{shown.message}</p>
          {shown.detail && <p className="selectable mt-1 break-all font-mono text-muted-foreground">{shown.detail}</p>}
        </div>
      )}
    </Section>
  );
}
