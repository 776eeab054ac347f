import * as Progress from "@radix-ui/react-progress";
import { ArrowDown, ArrowUp, Link2, RefreshCw, Search, TriangleAlert } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { ChoiceGroup } from "../../components/ui/ChoiceGroup";
import { cn } from "../../components/ui/cn";
import { useGameDetection } from "../../hooks/useGameDetection";
import { registerTexts } from "../../i18n";
import { chooseSort, DEFAULT_PRO_FILTER, filterPlayers, PRO_ROLES, type ProFilter, type ProRole, type ProSort } from "../../lib/proPlayers";
import { PRO_SITE_NAME } from "../../lib/proSite";
import { notify } from "../../lib/toast";
import { useProPlayersStore } from "../../stores/proPlayers";
import { ImportDialog } from "./ImportDialog";
import { PlayerCard } from "./PlayerCard";
import { PlayerDetail } from "./PlayerDetail";
import { texts } from "./texts";

registerTexts("pros", texts);

const SORTS: ProSort[] = ["rating", "edpi", "sensitivity", "name"];

export default function ProsPage() {
  const { t } = useTranslation("pros");
  useGameDetection();
  const players = useProPlayersStore((s) => s.players);
  const progress = useProPlayersStore((s) => s.progress);
  const [filter, setFilter] = useState<ProFilter>(DEFAULT_PRO_FILTER);
  const [openId, setOpenId] = useState<string | null>(null);
  const [importOpen, setImportOpen] = useState(false);

  const shown = useMemo(() => filterPlayers(players, filter), [players, filter]);
  const updated = players.filter((p) => p.settingsUpdatedAt).length;
  const open = players.find((p) => p.id === openId) ?? null;
  const onOpen = useCallback((id: string) => setOpenId(id), []);

  const refreshAll = async () => {
    const result = await useProPlayersStore.getState().refreshAll();
    if (!result) return;
    if (result.ok > 0) notify.success(t("progress.done", { ok: result.ok, failed: result.failed }));
    else notify.error(t("progress.noneRefreshed", { site: PRO_SITE_NAME }));
  };

  const showProgress = progress.running || progress.finished;
  const percent = progress.total ? (progress.done / progress.total) * 100 : 0;

  return (
    <div className="pb-8">
      <div className="mb-5 flex flex-wrap items-end justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold tracking-tight">{t("title")}</h1>
          <p className="mt-1 text-sm text-muted-foreground" data-testid="pros-subtitle">
            {t("subtitle", { count: players.length, updated, site: PRO_SITE_NAME })}
          </p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" size="sm" disabled={progress.running} onClick={() => void refreshAll()}>
            <RefreshCw className={cn("h-3.5 w-3.5", progress.running && "animate-spin")} />
            {progress.running ? t("refreshing") : t("refreshAll")}
          </Button>
          <Button variant="primary" size="sm" onClick={() => setImportOpen(true)}>
            <Link2 className="h-3.5 w-3.5" />
            {t("importByUrl")}
          </Button>
        </div>
      </div>

      <div className="panel mb-4 flex gap-3 border-accent/40 p-4" role="note">
        <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0 text-accent" aria-hidden="true" />
        <div>
          <div className="text-sm font-semibold">{t("betaTitle")}</div>
          <p className="mt-0.5 text-xs text-muted-foreground">{t("betaText")}</p>
        </div>
      </div>

      {showProgress && (
        <div className="panel mb-4 p-4" data-testid="refresh-progress">
          <div className="mb-2 flex flex-wrap items-center justify-between gap-2 text-xs">
            <span className="font-medium" aria-live="polite">
              {progress.finished ? t("progress.finished") : t("progress.current", { name: progress.current ?? t("progress.preparing") })}
            </span>
            <span className="font-mono text-muted-foreground">
              {t("progress.counts", { done: progress.done, total: progress.total, failed: progress.failed })}
            </span>
          </div>
          <Progress.Root value={progress.done} max={progress.total} aria-label={t("progress.label")} className="h-1.5 overflow-hidden rounded-full bg-secondary">
            <Progress.Indicator className="h-full bg-primary transition-all" style={{ width: `${percent}%` }} />
          </Progress.Root>
        </div>
      )}

      <div className="panel mb-4 flex flex-col gap-3 p-4">
        <label className="relative block">
          <span className="sr-only">{t("filters.search")}</span>
          <Search className="pointer-events-none absolute left-2.5 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden="true" />
          <input
            type="search"
            value={filter.query}
            onChange={(e) => setFilter((f) => ({ ...f, query: e.target.value }))}
            placeholder={t("filters.search")}
            className="h-9 w-full rounded-md border bg-background pl-8 pr-3 text-sm placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
          />
        </label>
        <div className="flex flex-wrap items-center justify-between gap-3">
          <ChoiceGroup<ProRole | "all">
            label={t("filters.roles")}
            value={filter.role}
            onChange={(role) => setFilter((f) => ({ ...f, role }))}
            options={[{ value: "all", label: t("filters.all") }, ...PRO_ROLES.map((r) => ({ value: r, label: r }))]}
          />
          <div className="flex flex-wrap items-center gap-1.5 text-xs">
            <span className="text-muted-foreground">{t("filters.sortBy")}</span>
            {SORTS.map((s) => {
              const active = filter.sort === s;
              return (
                <Button
                  key={s}
                  size="sm"
                  variant={active ? "secondary" : "ghost"}
                  aria-pressed={active}
                  className={cn("h-7 px-2", active && "border-primary")}
                  onClick={() => setFilter((f) => chooseSort(f, s))}
                >
                  {t(`filters.${s}`)}
                  {active && (filter.descending ? <ArrowDown className="h-3 w-3" aria-hidden="true" /> : <ArrowUp className="h-3 w-3" aria-hidden="true" />)}
                </Button>
              );
            })}
            <span className="ml-2 text-muted-foreground" data-testid="pros-count">
              {t("filters.count", { count: shown.length })}
            </span>
          </div>
        </div>
      </div>

      {shown.length === 0 ? (
        <div className="panel flex h-32 items-center justify-center border-dashed text-sm text-muted-foreground">{t("filters.nothing")}</div>
      ) : (
        <ul className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3" data-testid="pro-cards">
          {shown.map((p) => (
            <li key={p.id}>
              <PlayerCard player={p} onOpen={onOpen} />
            </li>
          ))}
        </ul>
      )}

      {open && <PlayerDetail player={open} onClose={() => setOpenId(null)} />}
      <ImportDialog open={importOpen} onOpenChange={setImportOpen} />
    </div>
  );
}
