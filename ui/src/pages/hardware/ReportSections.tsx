import * as Collapsible from "@radix-ui/react-collapsible";
import { CheckCircle2, ChevronDown, ListChecks, ShieldCheck, Stethoscope, XCircle } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/Badge";
import { cn } from "../../components/ui/cn";
import { Section } from "../../components/ui/Section";
import { compatibilityRows, issueWord, orderIssues, textLang } from "../../lib/hardwareReport";
import type { HardwareAnalysis, HardwareIssue } from "../../lib/types";
import { toneText } from "./parts";

const NS = "hardware";

export function CompatibilitySection({ analysis }: { analysis: HardwareAnalysis }) {
  const { t } = useTranslation(NS);
  return (
    <Section icon={<ListChecks className="h-4 w-4" />} title={t("compatTitle")} id="hw-compat">
      <ul className="divide-y divide-border/60 rounded-md border">
        {compatibilityRows(analysis).map((row) => (
          <li key={row.id} data-testid={`compat-${row.id}`} className="flex items-start gap-3 px-3 py-2 text-sm">
            {row.pass ? (
              <CheckCircle2 className={cn("mt-0.5 h-4 w-4 shrink-0", toneText.good)} aria-label={t("pass")} role="img" />
            ) : (
              <XCircle className={cn("mt-0.5 h-4 w-4 shrink-0", toneText.bad)} aria-label={t("fail")} role="img" />
            )}
            <div className="min-w-0 flex-1">
              <div className="flex flex-wrap items-baseline justify-between gap-x-3">
                <span className="font-medium">{t(`compat.${row.id}`)}</span>
                <span className={cn("tabular-nums", toneText[row.pass ? "good" : "bad"])}>
                  {t(`compatText.${row.value.key}`, row.value.params)}
                </span>
              </div>
              {row.hint && <p className="mt-0.5 text-xs text-muted-foreground">{t(`compatText.${row.hint.key}`, row.hint.params)}</p>}
            </div>
          </li>
        ))}
      </ul>
    </Section>
  );
}

const severityTone = { critical: "danger", warning: "accent", info: "primary" } as const;

function IssueCard({ issue }: { issue: HardwareIssue & { severity: "critical" | "warning" | "info" } }) {
  const { t, i18n } = useTranslation(NS);
  const [open, setOpen] = useState(issue.severity === "critical");
  return (
    <Collapsible.Root open={open} onOpenChange={setOpen} className="rounded-md border bg-background/40">
      <Collapsible.Trigger className="flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60">
        <Badge tone={severityTone[issue.severity]}>{t(`severity.${issue.severity}`)}</Badge>
        <span className="text-xs text-muted-foreground">
          {t(`component.${issue.component}`, { defaultValue: issue.component })}
        </span>
        <span className="min-w-0 flex-1 font-medium" lang={textLang(issue.title)}>
          {issue.title}
        </span>
        <ChevronDown className={cn("h-4 w-4 shrink-0 transition-transform", open && "rotate-180")} aria-hidden />
      </Collapsible.Trigger>
      <Collapsible.Content className="px-3 pb-3 text-sm" lang={textLang(issue.description)}>
        <p className="selectable text-muted-foreground">{issue.description}</p>
        {issue.fixes.length > 0 && (
          <>
            <div className="mt-2 font-semibold" lang={i18n.language}>
              {t("howToFix")}
            </div>
            <ol className="selectable mt-1 list-decimal space-y-0.5 pl-5">
              {issue.fixes.map((fix, i) => (
                <li key={i}>{fix}</li>
              ))}
            </ol>
          </>
        )}
      </Collapsible.Content>
    </Collapsible.Root>
  );
}

export function IssuesSection({ issues }: { issues: HardwareIssue[] }) {
  const { t, i18n } = useTranslation(NS);
  const ordered = orderIssues(issues);
  if (ordered.length === 0) {
    return (
      <Section icon={<ShieldCheck className="h-4 w-4" />} title={t("noIssuesTitle")} description={t("noIssuesText")} id="hw-issues" />
    );
  }
  return (
    <Section
      icon={<Stethoscope className="h-4 w-4" />}
      title={t("issuesTitle", { n: ordered.length, word: issueWord(ordered.length, i18n.language === "en" ? "en" : "ru") })}
      id="hw-issues"
    >
      <div className="space-y-2">
        {ordered.map((issue, i) => (
          <IssueCard key={`${issue.title}-${i}`} issue={issue as HardwareIssue & { severity: "critical" | "warning" | "info" }} />
        ))}
      </div>
    </Section>
  );
}
