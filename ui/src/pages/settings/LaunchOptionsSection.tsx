import { AlertTriangle, Check, Copy, Loader2, Rocket, Save } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Trans, useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { ConfirmDialog } from "../../components/ui/ConfirmDialog";
import { Section } from "../../components/ui/Section";
import { api, shell } from "../../lib/client";
import { registerTexts } from "../../i18n";
import { describeError, errorText } from "../../lib/errors";
import {
  LAUNCH_GROUPS, LAUNCH_OPTIONS, launchResult, recommendedSelection, splitCurrent, steamFolder, toggleOption,
} from "../../lib/launchOptions";
import { steamIsRunning } from "../../lib/steamRunning";
import { notify } from "../../lib/toast";
import { useGameStore } from "../../stores/game";
import { texts } from "./texts";

registerTexts("settings", texts);

export function LaunchOptionsSection() {
  const detection = useGameStore((s) => s.detection);
  const found = !!detection?.found;
  const steamId = detection?.steam_id ?? null;
  const folder = detection && steamId ? steamFolder(detection) : null;

  const { t } = useTranslation("settings");
  const { t: tShell } = useTranslation();
  const [selection, setSelection] = useState<string[]>(recommendedSelection);
  // What Steam has beyond the editor's options; saving must not drop it.
  const [others, setOthers] = useState("");
  const [current, setCurrent] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [copied, setCopied] = useState(false);
  // Steam rewrites localconfig.vdf when it exits, so a save made while it runs is lost: the editor
  // warns when it opens and asks again before saving.
  const [steamRunning, setSteamRunning] = useState(false);
  const [asking, setAsking] = useState(false);
  const result = launchResult(selection, others);

  useEffect(() => {
    if (!folder || !steamId) return;
    let live = true;
    api.getCsLaunchOptions(folder, steamId).then(
      (answer) => {
        if (!live) return;
        const text = answer ?? "";
        setCurrent(text);
        const split = splitCurrent(text);
        if (split.ticked) setSelection(split.ticked);
        setOthers(split.others);
      },
      () => undefined,
    );
    api.checkSteamRunning().then(
      (answer) => live && setSteamRunning(steamIsRunning(answer)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [folder, steamId]);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);

  const grouped = useMemo(
    () => LAUNCH_GROUPS.map((id) => ({ id, options: LAUNCH_OPTIONS.filter((o) => o.group === id) })),
    [],
  );

  const copy = async () => {
    try {
      await shell.copyText(result);
      setCopied(true);
    } catch (e) {
      notify.error(errorText(e));
    }
  };

  const save = async () => {
    if (!folder || !steamId) {
      notify.error(t("launch.noGame"));
      return;
    }
    setSaving(true);
    // A failed check does not stand in the way: it only warns.
    const running = await api.checkSteamRunning().then(steamIsRunning, () => false);
    setSteamRunning(running);
    if (running) {
      setSaving(false);
      setAsking(true);
      return;
    }
    await write();
  };

  const write = async () => {
    if (!folder || !steamId) return;
    setSaving(true);
    try {
      await api.setCsLaunchOptions(folder, steamId, result);
      setCurrent(result);
      notify.success(t("launch.saved"));
    } catch (e) {
      const shown = describeError(e, tShell);
      notify.error(t("launch.saveFailed", { error: shown.message }), shown.detail ? { description: shown.detail } : {});
    } finally {
      setSaving(false);
    }
  };

  return (
    <Section icon={<Rocket className="h-4 w-4" />} title={t("launch.title")}>
      <div className="grid gap-x-6 gap-y-5 md:grid-cols-2">
        {grouped.map((group) => (
          <fieldset key={group.id}>
            <legend className="mb-2 text-[11px] font-semibold uppercase tracking-[0.14em] text-muted-foreground">
              {t(`launch.groups.${group.id}`)}
            </legend>
            <div className="flex flex-col gap-1.5">
              {group.options.map((option) => {
                const ticked = selection.includes(option.text);
                return (
                  <label
                    key={option.text}
                    className={cn(
                      "flex cursor-pointer items-start gap-3 rounded-md border px-3 py-2 transition-colors",
                      ticked ? "border-primary/45 bg-primary/[0.07]" : "border-border/70 hover:border-primary/30",
                    )}
                  >
                    <input
                      type="checkbox"
                      checked={ticked}
                      onChange={() => setSelection((s) => toggleOption(s, option.text))}
                      className="mt-0.5 h-4 w-4 shrink-0 accent-[hsl(var(--primary))]"
                    />
                    <span className="min-w-0 flex-1">
                      <span className="flex items-center gap-2">
                        <code className="font-mono text-[13px] font-semibold text-foreground">{option.text}</code>
                        {option.recommended && (
                          <span className="rounded bg-success/15 px-1.5 text-[10px] font-semibold text-success">{t("launch.recommended")}</span>
                        )}
                      </span>
                      <span className="mt-0.5 block text-xs text-muted-foreground">{t(`launch.options.${option.key}`)}</span>
                    </span>
                  </label>
                );
              })}
            </div>
          </fieldset>
        ))}
      </div>

      <div className="mt-5">
        <label htmlFor="launch-others" className="text-[11px] font-semibold uppercase tracking-[0.14em] text-muted-foreground">
          {t("launch.others")}
        </label>
        <input
          id="launch-others"
          value={others}
          onChange={(e) => setOthers(e.target.value)}
          spellCheck={false}
          aria-describedby="launch-others-hint"
          placeholder="-freq 240"
          className="mt-1.5 h-9 w-full rounded-md border bg-background px-3 font-mono text-sm outline-none focus:border-primary/60 focus:ring-2 focus:ring-primary/20"
        />
        <p id="launch-others-hint" className="mt-1 text-xs text-muted-foreground">
          {t("launch.othersHint")}
        </p>
      </div>

      {steamRunning && (
        <div
          role="status"
          data-testid="steam-running"
          className="mt-5 flex gap-2.5 rounded-md border border-danger/40 bg-danger/[0.08] px-3 py-2.5 text-xs leading-5"
        >
          <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0 text-danger" />
          <p>
            <strong className="font-semibold">{t("launch.steamRunningTitle")}.</strong> {t("launch.steamRunning")}
          </p>
        </div>
      )}

      {current !== null && (
        <div className="mt-5 text-xs text-muted-foreground">
          {t("launch.current")}{" "}
          <code className="selectable font-mono text-foreground/90">{current === "" ? t("launch.currentEmpty") : current}</code>
        </div>
      )}

      <div className="mt-4 flex gap-2.5 rounded-md border border-accent/35 bg-accent/[0.08] px-3 py-2.5 text-xs leading-5">
        <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0 text-accent" />
        <p>
          <Trans
            t={t}
            i18nKey="launch.required"
            components={{ code: <code className="rounded bg-background/60 px-1 font-mono text-accent" /> }}
          />{" "}
          {found ? t("launch.requiredFound") : t("launch.requiredNoGame")}
        </p>
      </div>

      <div className="mt-4 rounded-md border bg-background/50 p-3">
        <div className="mb-1.5 text-[11px] font-semibold uppercase tracking-[0.14em] text-muted-foreground">{t("launch.result")}</div>
        <div className="flex items-center gap-3">
          <code
            data-testid="launch-result"
            className={cn("selectable min-w-0 flex-1 break-all font-mono text-sm", result ? "text-primary" : "text-muted-foreground")}
          >
            {result || t("launch.noneSelected")}
          </code>
          <Button size="sm" variant="outline" onClick={() => void copy()} disabled={!result}>
            {copied ? <Check className="h-3.5 w-3.5 text-success" /> : <Copy className="h-3.5 w-3.5" />}
            {copied ? t("launch.copied") : t("launch.copy")}
          </Button>
          {found && (
            <Button size="sm" variant="primary" onClick={() => void save()} disabled={saving || result === ""}>
              {saving ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Save className="h-3.5 w-3.5" />}
              {saving ? t("launch.saving") : t("launch.save")}
            </Button>
          )}
        </div>
      </div>

      <ConfirmDialog
        open={asking}
        onOpenChange={setAsking}
        title={t("launch.steamRunningTitle")}
        description={t("launch.steamRunning")}
        cancelLabel={t("launch.cancel")}
        confirmLabel={t("launch.saveAnyway")}
        onConfirm={() => void write()}
      />
    </Section>
  );
}
