import { Eye, Film, Loader2, RefreshCw, Trash2 } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { ConfirmDialog } from "../../components/ui/ConfirmDialog";
import { cn } from "../../components/ui/cn";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import type { Lang } from "../../lib/language";
import { formatDuration, sessionCaption } from "../../lib/sessionCaption";
import { rankedCauses } from "../../lib/stutterCauses";
import { sessionColumns } from "../../lib/sessionColumns";
import type { SessionColumnsData, SessionInfo } from "../../lib/types";
import { CauseChip, SessionDetail } from "./SessionDetail";
import { formatStart, gb, toneBorder, toneText, whole } from "./ui";

export function RecordingsTab({ lang, onError }: { lang: Lang; onError: (text: string | null) => void }) {
  const { t } = useTranslation("analyzer");
  const [sessions, setSessions] = useState<SessionInfo[]>([]);
  const [loading, setLoading] = useState(true);
  const [detail, setDetail] = useState<SessionColumnsData | null>(null);
  const [opening, setOpening] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<SessionInfo | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setSessions(await api.listSessions());
    } catch (e) {
      onError(errorText(e));
    } finally {
      setLoading(false);
    }
  }, [onError]);

  useEffect(() => {
    void load();
  }, [load]);

  const open = async (id: string) => {
    setOpening(id);
    try {
      setDetail(sessionColumns(await api.loadSession(id)));
    } catch (e) {
      onError(errorText(e));
    } finally {
      setOpening(null);
    }
  };

  const remove = async (s: SessionInfo) => {
    setConfirm(null);
    try {
      await api.deleteSession(s.id);
      setSessions((list) => list.filter((x) => x.id !== s.id));
      setDetail((d) => (d?.info.id === s.id ? null : d));
    } catch (e) {
      onError(errorText(e));
    }
  };

  if (detail) return <SessionDetail key={detail.info.id} session={detail} onBack={() => setDetail(null)} lang={lang} />;

  return (
    <div className="space-y-4">
      <div className="flex items-center justify-between">
        <span className="text-sm text-muted-foreground" data-testid="sessions-caption">
          {sessionCaption(sessions.length, lang)}
        </span>
        <Button size="icon" variant="ghost" aria-label={t("sessions.refresh")} title={t("sessions.refresh")} disabled={loading} onClick={() => void load()}>
          <RefreshCw className={loading ? "h-4 w-4 animate-spin" : "h-4 w-4"} />
        </Button>
      </div>

      {sessions.length === 0 && !loading ? (
        <div className="panel flex flex-col items-center border-dashed py-12 text-center">
          <Film className="mb-3 h-7 w-7 text-muted-foreground" />
          <div className="text-sm font-medium">{t("sessions.empty")}</div>
          <div className="mt-1 max-w-sm text-xs text-muted-foreground">{t("sessions.emptyHint")}</div>
        </div>
      ) : (
        <ul className="space-y-3">
          {sessions.map((s) => {
            const share = s.frame_count > 0 ? (s.stutter_count / s.frame_count) * 100 : 0;
            const stutterTone = s.stutter_count === 0 ? "green" : s.stutter_count < 5 ? "yellow" : "red";
            return (
              <li key={s.id} className="panel p-4" data-testid="session-row" data-session-id={s.id}>
                <div className="flex flex-wrap items-center justify-between gap-3">
                  <div className="flex flex-wrap items-center gap-3">
                    <span className="text-sm font-semibold">{formatStart(s.started_at, lang)}</span>
                    <span className={cn("rounded-full border px-2 py-0.5 text-[11px] font-semibold", toneBorder[stutterTone], toneText[stutterTone])}>
                      {s.stutter_count === 0 ? t("sessions.noStutters") : t("sessions.stutters", { n: s.stutter_count })}
                    </span>
                    <span className="font-mono text-xs text-muted-foreground">{formatDuration(s.duration_ms)}</span>
                  </div>
                  <div className="flex gap-2">
                    <Button size="sm" variant="outline" onClick={() => void open(s.id)} disabled={opening === s.id}>
                      {opening === s.id ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Eye className="h-3.5 w-3.5" />}
                      {t("sessions.view")}
                    </Button>
                    <Button size="sm" variant="ghost" onClick={() => setConfirm(s)} aria-label={t("sessions.delete")} title={t("sessions.delete")}>
                      <Trash2 className="h-3.5 w-3.5" />
                      {t("sessions.delete")}
                    </Button>
                  </div>
                </div>
                <div className="mt-2 flex flex-wrap gap-x-4 gap-y-1 font-mono text-xs text-muted-foreground">
                  <span>{t("sessions.cpu", { avg: whole(s.avg_cpu_pct), max: whole(s.max_cpu_pct) })}</span>
                  <span>{t("sessions.gpu", { avg: whole(s.avg_gpu_pct), max: whole(s.max_gpu_pct) })}</span>
                  <span>{t("sessions.ramPeak", { n: gb(s.peak_ram_mb) })}</span>
                  {share > 0 && <span>{t("sessions.stutterShare", { p: share.toFixed(1) })}</span>}
                </div>
                {rankedCauses(s.stutter_causes).length > 0 && (
                  <div className="mt-2 flex flex-wrap gap-1.5">
                    {rankedCauses(s.stutter_causes, 4).map(([cause, n]) => (
                      <CauseChip key={cause} cause={cause} count={n} lang={lang} />
                    ))}
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      )}

      <ConfirmDialog
        open={confirm !== null}
        onOpenChange={(o) => !o && setConfirm(null)}
        title={t("sessions.confirmTitle")}
        description={confirm && t("sessions.confirmText", { when: formatStart(confirm.started_at, lang) })}
        cancelLabel={t("sessions.cancel")}
        confirmLabel={t("sessions.delete")}
        confirmVariant="danger"
        onConfirm={() => confirm && void remove(confirm)}
        width="w-full max-w-md"
      />
    </div>
  );
}
