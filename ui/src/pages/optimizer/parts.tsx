import * as Checkbox from "@radix-ui/react-checkbox";
import * as Collapsible from "@radix-ui/react-collapsible";
import { Check, ChevronDown, History, Loader2, RotateCcw, Sparkles, Trash2 } from "lucide-react";
import { useCallback, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { fillHardware, type HardwareNames } from "../../lib/hardwareNames";
import { textLang } from "../../lib/hardwareReport";
import { cardsByCategory, isApplied, optimizerScore, type Category, type OptimizerCard } from "../../lib/optimizerCards";
import { notify } from "../../lib/toast";
import type { OptimizationStatus, OptimizerBackupInfo, TweakResult } from "../../lib/types";

const NS = "optimizer";

const toneText = {
  good: "text-success",
  warn: "text-amber-400 [.light_&]:text-amber-700",
  bad: "text-danger",
};
const toneBg = { good: "bg-success", warn: "bg-amber-400 [.light_&]:bg-amber-500", bad: "bg-danger" };
// The light theme's cyan is too pale behind white text and its muted grey too pale on muted
// ground for small text; these pages darken both there.
const lightPrimary = "[.light_&]:bg-cyan-700 [.light_&]:hover:bg-cyan-800";
const lightMuted = "[.light_&]:text-slate-700";

/** A text that may name the user's processor or card: its "_generic" twin when the model is unknown. */
function useHardwareText(names: HardwareNames) {
  const { t, i18n } = useTranslation(NS);
  return useCallback(
    (key: string) => {
      const generic = `${key}_generic`;
      return fillHardware(t(key), i18n.exists(`${NS}:${generic}`) ? t(generic) : t(key), names);
    },
    [t, i18n, names],
  );
}

export function useCategoryTitle(names: HardwareNames) {
  const text = useHardwareText(names);
  return useCallback((category: Category) => text(`category.${category}`), [text]);
}

function ResultLine({ result }: { result: TweakResult }) {
  return (
    <p
      role="status"
      lang={textLang(result.message)}
      className={cn("selectable mt-2 text-xs font-medium", result.success ? toneText.good : toneText.bad)}
    >
      {result.message}
    </p>
  );
}

function formatCreated(unix: number, lang: string) {
  return new Date(unix * 1000).toLocaleString(lang === "en" ? "en-GB" : "ru-RU", {
    day: "2-digit",
    month: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function RollbackBox({
  last,
  disabled,
  onRollback,
}: {
  last: OptimizerBackupInfo | null;
  disabled: boolean;
  onRollback: () => Promise<TweakResult | null>;
}) {
  const { t, i18n } = useTranslation(NS);
  const [result, setResult] = useState<TweakResult | null>(null);
  const [busy, setBusy] = useState(false);
  const run = async () => {
    setBusy(true);
    const r = await onRollback();
    setBusy(false);
    if (r) setResult(r);
  };
  return (
    <section className="panel p-4" aria-labelledby="opt-rollback" data-testid="rollback-box">
      <div className="flex items-start gap-3">
        <History className="mt-0.5 h-4 w-4 shrink-0 text-primary" />
        <div className="min-w-0 flex-1">
          <h2 id="opt-rollback" className="text-sm font-semibold">
            {t("rollbackTitle")}
          </h2>
          <p className="mt-0.5 text-[13px] text-muted-foreground" data-testid="last-backup">
            {last ? `${last.label} · ${formatCreated(last.created_at_unix, i18n.language)}` : t("noSnapshot")}
          </p>
          {result && <ResultLine result={result} />}
        </div>
        <Button variant="outline" size="sm" disabled={disabled || busy || !last} onClick={() => void run()}>
          {busy ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <RotateCcw className="h-3.5 w-3.5" />}
          {t("rollback")}
        </Button>
      </div>
    </section>
  );
}

export function ScoreBox({ status }: { status: OptimizationStatus }) {
  const { t } = useTranslation(NS);
  const score = optimizerScore(status);
  return (
    <section className="panel p-4" aria-labelledby="opt-score" data-testid="optimizer-score">
      <div className="flex items-baseline justify-between gap-3">
        <h2 id="opt-score" className="text-sm font-semibold">
          {t("scoreTitle")}
        </h2>
        <span className={cn("text-xl font-bold tabular-nums", toneText[score.tone])} data-testid="optimizer-score-value">
          {score.applied} / {score.total}
        </span>
      </div>
      <div
        className="mt-2 h-2 overflow-hidden rounded-full bg-muted"
        role="progressbar"
        aria-label={t("scoreTitle")}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={score.percent}
      >
        <div className={cn("h-full rounded-full", toneBg[score.tone])} style={{ width: `${score.percent}%` }} />
      </div>
      <p className={cn("mt-2 text-[13px]", toneText[score.tone])}>{t(`verdict.${score.verdict}`)}</p>
    </section>
  );
}

function FlagBadges({ card }: { card: OptimizerCard }) {
  const { t } = useTranslation(NS);
  if (card.flags.length === 0) return null;
  return (
    <div className="mt-2 flex flex-wrap gap-1.5">
      {card.flags.map((f) => (
        <Badge key={f} tone={f === "admin" ? "danger" : f === "restart" ? "accent" : "primary"} className="normal-case tracking-normal">
          {t(`flag.${f}`)}
        </Badge>
      ))}
    </div>
  );
}

export function TweakCard({
  card,
  status,
  names,
  result,
  disabled,
  onApply,
}: {
  card: OptimizerCard;
  status: OptimizationStatus;
  names: HardwareNames;
  result: TweakResult | undefined;
  disabled: boolean;
  onApply: () => void;
}) {
  const { t } = useTranslation(NS);
  const text = useHardwareText(names);
  const applied = isApplied(card.key, status);
  const [open, setOpen] = useState(false);
  const titleId = useId();
  return (
    <article
      aria-labelledby={titleId}
      data-testid={`card-${card.key}`}
      data-applied={applied}
      className={cn("panel flex flex-col p-4", applied && "border-success/50")}
    >
      <div className="flex items-start gap-3">
        <span
          aria-hidden
          className={cn("mt-1.5 h-2.5 w-2.5 shrink-0 rounded-full", applied ? "bg-success" : "bg-muted-foreground/50")}
        />
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h3 id={titleId} className="text-sm font-semibold">
              {t(`card.${card.key}.label`)}
            </h3>
            {applied && <Badge tone="success">{t("active")}</Badge>}
          </div>
          <p className="mt-1 text-[13px] text-muted-foreground">{text(`card.${card.key}.description`)}</p>
        </div>
        <Button
          variant={applied ? "secondary" : "primary"}
          size="sm"
          className={applied ? undefined : lightPrimary}
          disabled={disabled || applied}
          onClick={onApply}
        >
          {applied && <Check className="h-3.5 w-3.5" />}
          {applied ? t("done") : t("apply")}
        </Button>
      </div>
      <Collapsible.Root open={open} onOpenChange={setOpen} className="mt-2">
        <Collapsible.Trigger className="inline-flex items-center gap-1 rounded text-xs font-medium text-primary hover:underline focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60 [.light_&]:text-cyan-800">
          {open ? t("hideWhy") : t("why")}
          <ChevronDown className={cn("h-3.5 w-3.5 transition-transform", open && "rotate-180")} aria-hidden />
        </Collapsible.Trigger>
        <Collapsible.Content>
          <p className="mt-1.5 rounded-md border bg-background/40 px-3 py-2 text-[13px]">{text(`card.${card.key}.explanation`)}</p>
        </Collapsible.Content>
      </Collapsible.Root>
      <FlagBadges card={card} />
      {result && <ResultLine result={result} />}
    </article>
  );
}

export function BulkBox({
  categoryTitle,
  disabled,
  onApplyAll,
}: {
  categoryTitle: (c: Category) => string;
  disabled: boolean;
  onApplyAll: () => Promise<TweakResult[] | null>;
}) {
  const { t } = useTranslation(NS);
  const [open, setOpen] = useState(false);
  const [agreed, setAgreed] = useState(false);
  const [results, setResults] = useState<TweakResult[] | null>(null);
  const [busy, setBusy] = useState(false);
  const consentId = useId();
  const run = async () => {
    setBusy(true);
    const list = await onApplyAll();
    setBusy(false);
    if (list) {
      setResults(list);
      setAgreed(false);
    }
  };
  return (
    <Collapsible.Root open={open} onOpenChange={setOpen} className="panel p-4" data-testid="bulk-box">
      <div className="flex items-start gap-3">
        <Sparkles className="mt-0.5 h-4 w-4 shrink-0 text-accent" />
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-semibold">{t("bulkTitle")}</h2>
          <p className="mt-0.5 text-[13px] text-muted-foreground">{t("bulkText")}</p>
        </div>
        <Collapsible.Trigger asChild>
          <Button variant="outline" size="sm">
            {open ? t("hide") : t("show")}
          </Button>
        </Collapsible.Trigger>
      </div>
      <Collapsible.Content>
        <div className="mt-3 grid gap-3 md:grid-cols-2">
          {cardsByCategory().map(({ category, cards }) => (
            <div key={category}>
              <div className="text-[11px] font-semibold uppercase tracking-wider text-muted-foreground">{categoryTitle(category)}</div>
              <ul className="mt-1 space-y-0.5 text-[13px]">
                {cards.map((c) => (
                  <li key={c.key} className="flex flex-wrap items-center gap-1.5">
                    <span>{t(`card.${c.key}.label`)}</span>
                    {c.flags.map((f) => (
                      <Badge key={f} tone="muted" className={cn("normal-case tracking-normal", lightMuted)}>
                        {t(`shortFlag.${f}`)}
                      </Badge>
                    ))}
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </div>
        <div className="mt-4 flex items-start gap-2">
          <Checkbox.Root
            id={consentId}
            checked={agreed}
            onCheckedChange={(v) => setAgreed(v === true)}
            className="mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center rounded border border-primary/60 bg-background focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60 data-[state=checked]:bg-primary"
          >
            <Checkbox.Indicator>
              <Check className="h-3 w-3 text-primary-foreground" />
            </Checkbox.Indicator>
          </Checkbox.Root>
          <label htmlFor={consentId} className="text-[13px]">
            {t("consent")}
          </label>
        </div>
        <Button className="mt-3" variant="danger" size="sm" disabled={!agreed || disabled || busy} onClick={() => void run()}>
          {busy && <Loader2 className="h-3.5 w-3.5 animate-spin" />}
          {t("applyAll")}
        </Button>
        {results && (
          <div className="mt-3" data-testid="bulk-results">
            <div className="text-sm font-semibold">{t("results")}</div>
            <ul className="mt-1 space-y-0.5 text-[13px]">
              {results.map((r, i) => (
                <li key={i} lang={textLang(r.message)} className={r.success ? toneText.good : toneText.bad}>
                  {r.name}: {r.message}
                </li>
              ))}
            </ul>
          </div>
        )}
      </Collapsible.Content>
    </Collapsible.Root>
  );
}

export function ShaderCacheCard({ disabled, setRunning }: { disabled: boolean; setRunning: (v: boolean) => void }) {
  const { t } = useTranslation(NS);
  const [open, setOpen] = useState(false);
  const [result, setResult] = useState<TweakResult | null>(null);
  const [busy, setBusy] = useState(false);
  const clear = async () => {
    setBusy(true);
    setRunning(true);
    try {
      setResult(await api.clearShaderCache());
    } catch (e) {
      notify.error(errorText(e));
    } finally {
      setBusy(false);
      setRunning(false);
    }
  };
  return (
    <article className="panel p-4" data-testid="shader-card" aria-labelledby="opt-shader">
      <div className="flex items-start gap-3">
        <Trash2 className="mt-0.5 h-4 w-4 shrink-0 text-primary" />
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h3 id="opt-shader" className="text-sm font-semibold">
              {t("shaderTitle")}
            </h3>
            <Badge tone="muted" className={cn("normal-case tracking-normal", lightMuted)}>
              {t("shaderTag")}
            </Badge>
          </div>
          <p className="mt-1 text-[13px] text-muted-foreground">{t("shaderDescription")}</p>
        </div>
        <Button variant="outline" size="sm" disabled={disabled || busy} onClick={() => void clear()}>
          {busy && <Loader2 className="h-3.5 w-3.5 animate-spin" />}
          {t("clear")}
        </Button>
      </div>
      <Collapsible.Root open={open} onOpenChange={setOpen} className="mt-2">
        <Collapsible.Trigger className="inline-flex items-center gap-1 rounded text-xs font-medium text-primary hover:underline focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60 [.light_&]:text-cyan-800">
          {open ? t("hideWhy") : t("why")}
          <ChevronDown className={cn("h-3.5 w-3.5 transition-transform", open && "rotate-180")} aria-hidden />
        </Collapsible.Trigger>
        <Collapsible.Content>
          <p className="mt-1.5 rounded-md border bg-background/40 px-3 py-2 text-[13px]">{t("shaderExplanation")}</p>
        </Collapsible.Content>
      </Collapsible.Root>
      {result && <ResultLine result={result} />}
    </article>
  );
}

