// Small pieces the Hardware page's sections share.
import type { ReactNode } from "react";
import { cn } from "../../components/ui/cn";
import type { Tone } from "../../lib/hardwareReport";

// Yellow has no theme colour of its own; the light theme gets a darker shade for contrast.
export const toneText: Record<Tone, string> = {
  good: "text-success",
  warn: "text-amber-400 [.light_&]:text-amber-700",
  bad: "text-danger",
  neutral: "text-foreground",
};
export const toneBg: Record<Tone, string> = {
  good: "bg-success",
  warn: "bg-amber-400 [.light_&]:bg-amber-500",
  bad: "bg-danger",
  neutral: "bg-muted-foreground",
};
export const toneStroke: Record<Tone, string> = {
  good: "stroke-success",
  warn: "stroke-amber-400 [.light_&]:stroke-amber-600",
  bad: "stroke-danger",
  neutral: "stroke-muted-foreground",
};

/** One labelled figure of a section. */
export function Field({ label, tone = "neutral", children, sub }: { label: string; tone?: Tone; children: ReactNode; sub?: ReactNode }) {
  return (
    <div className="rounded-md border bg-background/40 px-3 py-2">
      <dt className="text-[11px] uppercase tracking-wider text-muted-foreground">{label}</dt>
      <dd className={cn("mt-0.5 text-sm font-semibold", toneText[tone])}>{children}</dd>
      {sub && <dd className="mt-0.5 text-xs text-muted-foreground">{sub}</dd>}
    </div>
  );
}

/** A section's closing verdict line. */
export function StatusLine({ tone, children, testId }: { tone: Tone; children: ReactNode; testId?: string }) {
  return (
    <p data-testid={testId} className={cn("mt-3 rounded-md border bg-background/40 px-3 py-2 text-sm font-medium", toneText[tone])}>
      {children}
    </p>
  );
}

export function ScoreRing({ score, tone, label }: { score: number; tone: Tone; label: string }) {
  const r = 34;
  const c = 2 * Math.PI * r;
  const filled = (Math.max(0, Math.min(100, score)) / 100) * c;
  return (
    <div className="relative h-24 w-24 shrink-0" role="img" aria-label={`${label}: ${score} / 100`}>
      <svg viewBox="0 0 80 80" className="h-full w-full -rotate-90">
        <circle cx="40" cy="40" r={r} fill="none" strokeWidth="7" className="stroke-muted" />
        <circle
          cx="40"
          cy="40"
          r={r}
          fill="none"
          strokeWidth="7"
          strokeLinecap="round"
          strokeDasharray={`${filled} ${c}`}
          className={toneStroke[tone]}
        />
      </svg>
      <div className="absolute inset-0 flex flex-col items-center justify-center">
        <span data-testid="hardware-score" className={cn("text-2xl font-bold tabular-nums", toneText[tone])}>
          {score}
        </span>
        <span className="text-[10px] text-muted-foreground">/ 100</span>
      </div>
    </div>
  );
}
