import * as Checkbox from "@radix-ui/react-checkbox";
import { Check, Download, Loader2 } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { Dialog } from "../../components/ui/Dialog";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { crosshairFromRaw, IMPORT_SECTIONS, importPlan, previewValues, sectionFieldCount, type ImportSection } from "../../lib/proImport";
import { BUILT_IN_PLAYERS, playerPageUrl, playerSlug, QUICK_IMPORT_IDS } from "../../lib/proPlayers";
import { PRO_SETTINGS_HOST, PRO_SITE_NAME } from "../../lib/proSite";
import { notify } from "../../lib/toast";
import type { ProPlayerSettings } from "../../lib/types";
import { useCrosshairStore } from "../../stores/crosshair";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { CrosshairThumb } from "./CrosshairThumb";

const ALL = new Set<ImportSection>(IMPORT_SECTIONS.map((s) => s.id));
const quickPlayers = QUICK_IMPORT_IDS.map((id) => BUILT_IN_PLAYERS.find((p) => p.id === id)!).filter(Boolean);

/** Writes a plan's values through the stores' own setters. */
function applyPlan(plan: ReturnType<typeof importPlan>) {
  if (plan.crosshair) {
    const crosshair = useCrosshairStore.getState();
    crosshair.setParams({ ...crosshair.params, ...plan.crosshair });
  }
  const { setField } = useGameSettingsStore.getState();
  for (const group of ["mouse", "hud", "video", "game"] as const) {
    const patch = plan[group];
    if (patch) for (const [field, value] of Object.entries(patch)) setField(group, field as never, value);
  }
}

export function ImportDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { t } = useTranslation("pros");
  const [url, setUrl] = useState("");
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<ProPlayerSettings | null>(null);
  const [chosen, setChosen] = useState<Set<ImportSection>>(new Set(ALL));
  const raw = useMemo(() => result?.raw_fields ?? {}, [result]);
  const values = useMemo(() => previewValues(raw, chosen), [raw, chosen]);

  const load = async () => {
    const address = url.trim();
    if (!address || loading) return;
    setLoading(true);
    setError(null);
    try {
      setResult(await api.fetchProSettingsPlayer(address));
      setChosen(new Set(ALL));
    } catch (e) {
      setError(errorText(e));
      setResult(null);
    } finally {
      setLoading(false);
    }
  };

  const toggle = (id: ImportSection, on: boolean) =>
    setChosen((cur) => {
      const next = new Set(cur);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const apply = () => {
    if (!result) return;
    const plan = importPlan(raw, chosen);
    applyPlan(plan);
    const names = plan.sections.map((s) => t(`import.sectionNames.${s}`)).join(", ");
    notify.success(t("import.applied", { sections: names, player: result.player_name }));
  };

  const chip = (key: string, format: (v: string) => string) =>
    raw[key] ? (
      <span key={key} className="rounded-full border bg-secondary/60 px-2 py-0.5 font-mono text-[11px]">
        {format(raw[key])}
      </span>
    ) : null;

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("import.title", { site: PRO_SITE_NAME })}
      description={t("import.hint", { site: PRO_SITE_NAME })}
      closeLabel={t("detail.close")}
    >
      <form
        className="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          void load();
        }}
      >
        <label htmlFor="pro-import-url" className="sr-only">
          {t("import.address")}
        </label>
        <input
          id="pro-import-url"
          value={url}
          onChange={(e) => setUrl(e.target.value)}
          placeholder={playerPageUrl(PRO_SETTINGS_HOST, "…")}
          spellCheck={false}
          autoComplete="off"
          className="h-9 min-w-0 flex-1 rounded-md border bg-background px-3 font-mono text-xs placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        <Button type="submit" variant="primary" disabled={loading || !url.trim()}>
          {loading ? <Loader2 className="h-4 w-4 animate-spin" /> : <Download className="h-4 w-4" />}
          {loading ? t("import.loading") : t("import.load")}
        </Button>
      </form>
      <div className="mt-2 flex flex-wrap items-center gap-1.5" role="group" aria-label={t("import.quick")}>
        {quickPlayers.map((p) => (
          <Button key={p.id} size="sm" variant="ghost" className="h-7 px-2" onClick={() => setUrl(playerPageUrl(PRO_SETTINGS_HOST, playerSlug(p.id)))}>
            {p.name}
          </Button>
        ))}
      </div>
      {error && (
        <p role="alert" className="selectable mt-3 text-xs text-danger">
          {error}
        </p>
      )}

      {result && (
        <div className="mt-4 flex flex-col gap-4" data-testid="import-result">
          <div className="flex items-center gap-3">
            <CrosshairThumb params={crosshairFromRaw(raw)} size={64} label={t("detail.crosshair")} />
            <div className="min-w-0">
              <div className="text-base font-bold">{result.player_name}</div>
              <div className="text-xs text-muted-foreground">{result.team}</div>
              <div className="mt-1.5 flex flex-wrap gap-1">
                {chip("dpi", (v) => `${v} DPI`)}
                {chip("sensitivity", (v) => `sens ${v}`)}
                {chip("edpi", (v) => `eDPI ${v}`)}
                {chip("resolution", (v) => v)}
                {chip("aspect_ratio", (v) => v)}
                {chip("scaling_mode", (v) => v)}
                {typeof result.crosshair_share_code === "string" && (
                  <span className="selectable rounded-full border bg-secondary/60 px-2 py-0.5 font-mono text-[11px]">{result.crosshair_share_code}</span>
                )}
                <span className="px-1 text-[11px] text-muted-foreground">{t("import.fields", { count: Object.keys(raw).length })}</span>
              </div>
            </div>
          </div>

          <section>
            <header className="mb-2 flex items-center justify-between">
              <h3 className="text-sm font-semibold">{t("import.apply")}</h3>
              <Button size="sm" variant="ghost" onClick={() => setChosen(chosen.size === ALL.size ? new Set() : new Set(ALL))}>
                {chosen.size === ALL.size ? t("import.clearAll") : t("import.selectAll")}
              </Button>
            </header>
            <div className="grid gap-1.5 sm:grid-cols-2">
              {IMPORT_SECTIONS.map((s) => (
                <label key={s.id} className="flex cursor-pointer items-center gap-2 rounded-md border bg-background/40 px-3 py-2 text-xs">
                  <Checkbox.Root
                    checked={chosen.has(s.id)}
                    onCheckedChange={(v) => toggle(s.id, v === true)}
                    className="flex h-4 w-4 shrink-0 items-center justify-center rounded border border-primary/70 bg-background focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring data-[state=checked]:bg-primary data-[state=checked]:text-primary-foreground"
                  >
                    <Checkbox.Indicator>
                      <Check className="h-3 w-3" />
                    </Checkbox.Indicator>
                  </Checkbox.Root>
                  <span className="flex-1 font-medium">{t(`import.sections.${s.id}`)}</span>
                  <span className="text-muted-foreground">{t("import.fields", { count: sectionFieldCount(raw, s.id) })}</span>
                </label>
              ))}
            </div>
          </section>

          <section>
            <h3 className="mb-2 text-sm font-semibold">{t("import.preview")}</h3>
            {values.length === 0 ? (
              <p className="text-xs text-muted-foreground">{t("import.noData")}</p>
            ) : (
              <dl tabIndex={0} aria-label={t("import.preview")} className="grid max-h-48 grid-cols-[auto_1fr] gap-x-4 gap-y-0.5 overflow-y-auto rounded-md border bg-background/40 p-2 font-mono text-[11px] focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring" data-testid="import-values">
                {values.map(([field, value]) => (
                  <div key={field} className="contents">
                    <dt className="text-muted-foreground">{field}</dt>
                    <dd className="selectable">{value}</dd>
                  </div>
                ))}
              </dl>
            )}
          </section>

          <div>
            <Button variant="primary" disabled={chosen.size === 0} onClick={apply}>
              {t("import.applyButton", { player: result.player_name })}
            </Button>
            <p className="mt-1.5 text-[11px] text-muted-foreground">{t("import.note")}</p>
          </div>
        </div>
      )}
    </Dialog>
  );
}
