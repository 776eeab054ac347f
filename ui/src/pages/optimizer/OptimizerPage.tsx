import { FlaskConical, MonitorX, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { PageHeader } from "../../components/ui/Section";
import { registerTexts } from "../../i18n";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { machineNames } from "../../lib/hardwareNames";
import { cardsByCategory, shownStatus, type OptimizerCard } from "../../lib/optimizerCards";
import { notify } from "../../lib/toast";
import type { OptimizationStatus, OptimizerBackupInfo, TweakResult } from "../../lib/types";
import { useGameStore } from "../../stores/game";
import { BulkBox, RollbackBox, ScoreBox, ShaderCacheCard, TweakCard, useCategoryTitle } from "./parts";
import { texts } from "./texts";

registerTexts("optimizer", texts);

// The status is read again this long after an action, once Windows has settled.
const STATUS_DELAY_MS = 600;

function useSystemInfo() {
  const info = useGameStore((s) => s.systemInfo);
  const error = useGameStore((s) => s.systemError);
  useEffect(() => {
    const s = useGameStore.getState();
    if (s.systemInfo || s.systemLoading) return;
    useGameStore.setState({ systemLoading: true, systemError: null });
    api
      .getSystemInfo()
      .then((systemInfo) => useGameStore.setState({ systemInfo }))
      .catch((e) => useGameStore.setState({ systemError: errorText(e) }))
      .finally(() => useGameStore.setState({ systemLoading: false }));
  }, []);
  return { info, known: info !== null || error !== null };
}

export default function OptimizerPage() {
  const { t } = useTranslation("optimizer");
  const { info, known } = useSystemInfo();
  const hardware = useGameStore((s) => s.hardware);
  const names = machineNames(hardware, info);
  const notWindows = info?.os.windows_settings === false;
  // Until the machine is known nothing may be applied: on another system a click would do nothing.
  const canApply = known && !notWindows;

  const [status, setStatus] = useState<OptimizationStatus | null>(null);
  const [statusLoading, setStatusLoading] = useState(false);
  const [last, setLast] = useState<OptimizerBackupInfo | null>(null);
  const [running, setRunning] = useState(false);
  const [results, setResults] = useState<Partial<Record<string, TweakResult>>>({});
  const timers = useRef<number[]>([]);
  const shown = status && shownStatus(status, !notWindows);

  // Failures leave the previous values in place.
  const loadStatus = useCallback(async () => {
    setStatusLoading(true);
    try {
      setStatus(await api.getOptimizationStatus());
    } catch {
      /* keep the last status */
    } finally {
      setStatusLoading(false);
    }
  }, []);
  const loadLast = useCallback(async () => {
    try {
      setLast(await api.getLastOptimizerBackup());
    } catch {
      /* keep the last record */
    }
  }, []);
  const statusLater = useCallback(() => {
    timers.current.push(window.setTimeout(() => void loadStatus(), STATUS_DELAY_MS));
  }, [loadStatus]);

  useEffect(() => {
    void loadStatus();
    void loadLast();
    const pending = timers.current;
    return () => pending.forEach((id) => window.clearTimeout(id));
  }, [loadStatus, loadLast]);

  const applyCard = async (card: OptimizerCard) => {
    setRunning(true);
    try {
      const result = await api[card.command]();
      setResults((r) => ({ ...r, [card.key]: result }));
      if (result.success) await loadLast();
      statusLater();
    } catch (e) {
      notify.error(errorText(e));
    } finally {
      setRunning(false);
    }
  };

  const rollback = async (): Promise<TweakResult | null> => {
    setRunning(true);
    try {
      return await api.restoreLastOptimizerBackup();
    } catch (e) {
      notify.error(errorText(e));
      return null;
    } finally {
      await loadLast();
      statusLater();
      setRunning(false);
    }
  };

  const applyAll = async (): Promise<TweakResult[] | null> => {
    setRunning(true);
    try {
      const list = await api.applyAllOptimizations();
      await loadLast();
      statusLater();
      return list;
    } catch (e) {
      notify.error(errorText(e));
      return null;
    } finally {
      setRunning(false);
    }
  };

  const categoryTitle = useCategoryTitle(names);

  return (
    <div className="pb-8">
      <PageHeader title={t("title")} subtitle={t("subtitle")}>
        <Button
          variant="outline"
          size="icon"
          aria-label={t("refresh")}
          title={t("refresh")}
          disabled={statusLoading}
          onClick={() => void loadStatus()}
        >
          <RefreshCw className={statusLoading ? "h-4 w-4 animate-spin" : "h-4 w-4"} />
        </Button>
      </PageHeader>
      <div className="flex flex-col gap-5">
        {notWindows && (
          <div role="status" className="panel flex items-start gap-3 border-accent/60 p-4" data-testid="not-windows">
            <MonitorX className="mt-0.5 h-5 w-5 shrink-0 text-accent" />
            <div>
              <div className="text-sm font-semibold">{t("notWindowsTitle")}</div>
              <p className="mt-0.5 text-[13px] text-muted-foreground">{t("notWindowsText")}</p>
            </div>
          </div>
        )}
        <div className="panel flex items-start gap-3 border-accent/40 p-4">
          <FlaskConical className="mt-0.5 h-4 w-4 shrink-0 text-accent" />
          <div>
            <div className="text-sm font-semibold">{t("betaTitle")}</div>
            <p className="mt-0.5 text-[13px] text-muted-foreground">{t("betaText")}</p>
          </div>
        </div>
        <div className="grid gap-5 lg:grid-cols-2">
          <RollbackBox last={last} disabled={running || !canApply} onRollback={rollback} />
          {shown && <ScoreBox status={shown} />}
        </div>
        <BulkBox categoryTitle={categoryTitle} disabled={running || !canApply} onApplyAll={applyAll} />
        {status === null ? (
          <div className="grid gap-3 md:grid-cols-2" aria-busy="true">
            {Array.from({ length: 10 }, (_, i) => (
              <div key={i} data-testid="optimizer-placeholder" className="panel h-28 animate-pulse bg-muted/40" />
            ))}
          </div>
        ) : (
          cardsByCategory().map(({ category, cards }) => (
            <section key={category} aria-labelledby={`opt-cat-${category}`}>
              <h2 id={`opt-cat-${category}`} className="mb-2 text-sm font-semibold uppercase tracking-wider text-muted-foreground">
                {categoryTitle(category)}
              </h2>
              <div className="grid gap-3 md:grid-cols-2">
                {cards.map((card) => (
                  <TweakCard
                    key={card.key}
                    card={card}
                    status={shown ?? status}
                    names={names}
                    result={results[card.key]}
                    disabled={running || !canApply}
                    onApply={() => void applyCard(card)}
                  />
                ))}
              </div>
            </section>
          ))
        )}
        <section aria-labelledby="opt-maintenance">
          <h2 id="opt-maintenance" className="mb-2 text-sm font-semibold uppercase tracking-wider text-muted-foreground">
            {t("maintenance")}
          </h2>
          <ShaderCacheCard disabled={running || !canApply} setRunning={setRunning} />
        </section>
      </div>
    </div>
  );
}
