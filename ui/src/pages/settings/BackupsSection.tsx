import { ArchiveRestore, FileClock, Loader2, RefreshCw, RotateCcw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { ConfirmDialog } from "../../components/ui/ConfirmDialog";
import { Section } from "../../components/ui/Section";
import { registerTexts } from "../../i18n";
import { api } from "../../lib/client";
import { describeError, errorText } from "../../lib/errors";
import { formatBackupSize, formatBackupTime } from "../../lib/format";
import { notify } from "../../lib/toast";
import type { AutoexecBackup } from "../../lib/types";
import { useGameStore } from "../../stores/game";
import { texts } from "./texts";

registerTexts("settings", texts);

export function BackupsSection() {
  const detection = useGameStore((s) => s.detection);
  const cfgPath = detection?.found ? detection.cfg_path : null;
  const [backups, setBackups] = useState<AutoexecBackup[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [restoring, setRestoring] = useState<string | null>(null);
  // The backup waiting for the user's confirmation.
  const [asking, setAsking] = useState<AutoexecBackup | null>(null);
  const { t } = useTranslation("settings");
  const { t: tShell } = useTranslation();

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setBackups(await api.listBackups());
      setError(null);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const restore = async (backup: AutoexecBackup) => {
    if (!cfgPath) {
      notify.error(t("backups.noGame"));
      return;
    }
    setRestoring(backup.path);
    try {
      await api.restoreBackup(backup.path, cfgPath);
      notify.success(t("backups.restored", { filename: backup.filename }));
    } catch (e) {
      const shown = describeError(e, tShell);
      notify.error(shown.message, shown.detail ? { description: shown.detail } : {});
    } finally {
      setRestoring(null);
      // The copy of the replaced file is a new backup.
      void load();
    }
  };

  return (
    <Section
      icon={<ArchiveRestore className="h-4 w-4" />}
      title={t("backups.title")}
      description={t("backups.caption")}
      actions={
        <Button size="icon" variant="ghost" aria-label={t("backups.refresh")} title={t("backups.refresh")} disabled={loading} onClick={() => void load()}>
          <RefreshCw className={loading ? "h-4 w-4 animate-spin" : "h-4 w-4"} />
        </Button>
      }
    >
      {error && <p className="selectable mb-3 text-xs text-danger">{describeError(error, tShell).message}</p>}
      {backups === null ? (
        <div className="flex items-center gap-2 text-sm text-muted-foreground">
          <Loader2 className="h-4 w-4 animate-spin" />
        </div>
      ) : backups.length === 0 ? (
        <div className="flex flex-col items-center rounded-md border border-dashed py-8 text-center">
          <FileClock className="mb-2 h-6 w-6 text-muted-foreground" />
          <div className="text-sm font-medium">{t("backups.empty")}</div>
          <div className="mt-1 max-w-sm text-xs text-muted-foreground">
            {t("backups.emptyHint")}
          </div>
        </div>
      ) : (
        <ul className="divide-y divide-border/60 overflow-hidden rounded-md border">
          {backups.map((b) => (
            <li key={b.path} className="flex items-center gap-4 bg-background/30 px-3 py-2.5">
              <FileClock className="h-4 w-4 shrink-0 text-primary/80" />
              <div className="min-w-0 flex-1">
                <div className="selectable truncate font-mono text-[13px]">{b.filename}</div>
                <div className="mt-0.5 flex gap-3 text-[11px] text-muted-foreground">
                  <span>{formatBackupTime(b.created_at)}</span>
                  <span>·</span>
                  <span>{formatBackupSize(b.size_bytes)}</span>
                </div>
              </div>
              <Button
                size="sm"
                variant="outline"
                disabled={restoring === b.path || !cfgPath}
                onClick={() => setAsking(b)}
              >
                {restoring === b.path ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <RotateCcw className="h-3.5 w-3.5" />}
                {t("backups.restore")}
              </Button>
            </li>
          ))}
        </ul>
      )}
      <ConfirmDialog
        open={asking !== null}
        onOpenChange={(open) => !open && setAsking(null)}
        title={t("restore.title", { filename: asking?.filename ?? "" })}
        description={t("restore.text")}
        cancelLabel={t("restore.cancel")}
        confirmLabel={t("restore.confirm")}
        onConfirm={() => {
          if (asking) void restore(asking);
        }}
        width="w-[min(92vw,560px)]"
      >
        <div className="mt-4 text-[11px] font-semibold uppercase tracking-[0.14em] text-muted-foreground">{t("restore.preview")}</div>
        <pre
          data-testid="backup-preview"
          className="selectable mt-1.5 max-h-48 overflow-auto whitespace-pre-wrap break-all rounded-md border bg-background/60 p-3 font-mono text-xs"
        >
          {asking?.preview ? asking.preview : t("restore.empty")}
        </pre>
      </ConfirmDialog>
    </Section>
  );
}
