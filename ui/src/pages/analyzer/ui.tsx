// Small pieces the Analyzer's tabs share: colour tones readable in both themes, and number
// and time formatting.
import type { ReactNode } from "react";
import { cn } from "../../components/ui/cn";
import type { Lang } from "../../lib/language";

export type Tone = "red" | "orange" | "yellow" | "green" | "blue" | "purple" | "indigo" | "muted";

// Dark theme: the light shades; light theme: the deep ones, for AA contrast on white.
export const toneText: Record<Tone, string> = {
  red: "text-red-400 [.light_&]:text-red-700",
  orange: "text-orange-400 [.light_&]:text-orange-700",
  yellow: "text-yellow-300 [.light_&]:text-yellow-800",
  green: "text-emerald-400 [.light_&]:text-emerald-700",
  blue: "text-blue-400 [.light_&]:text-blue-700",
  purple: "text-purple-400 [.light_&]:text-purple-700",
  indigo: "text-indigo-400 [.light_&]:text-indigo-700",
  muted: "text-muted-foreground",
};

export const toneBorder: Record<Tone, string> = {
  red: "border-red-500/40 bg-red-500/10",
  orange: "border-orange-500/40 bg-orange-500/10",
  yellow: "border-yellow-500/40 bg-yellow-500/10",
  green: "border-emerald-500/40 bg-emerald-500/10",
  blue: "border-blue-500/40 bg-blue-500/10",
  purple: "border-purple-500/40 bg-purple-500/10",
  indigo: "border-indigo-500/40 bg-indigo-500/10",
  muted: "border-border bg-muted/40",
};

export const whole = (n: number | null | undefined) => (n === null || n === undefined || !Number.isFinite(n) ? "—" : String(Math.round(n)));
export const oneDecimal = (n: number) => (Number.isFinite(n) ? n.toFixed(1) : "—");
export const gb = (mb: number) => (mb / 1024).toFixed(1);

/** Day, month, year, hours and minutes in the interface language's locale. */
export function formatStart(ms: number, lang: Lang): string {
  return new Date(ms).toLocaleString(lang === "ru" ? "ru-RU" : "en-GB", {
    day: "2-digit",
    month: "2-digit",
    year: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function Figure({ label, value, tone, className }: { label: ReactNode; value: ReactNode; tone?: Tone; className?: string }) {
  return (
    <div className={cn("rounded-md border bg-background/40 px-3 py-2.5", className)}>
      <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{label}</div>
      <div className={cn("mt-1 font-mono text-lg font-semibold tabular-nums", tone && toneText[tone])}>{value}</div>
    </div>
  );
}

/** Back-end texts come in Russian whatever the interface language; they say so for readers. */
export function BackendText({ children, className, as: As = "span" }: { children: ReactNode; className?: string; as?: "span" | "p" | "div" | "li" | "h3" }) {
  return (
    <As lang="ru" className={className}>
      {children}
    </As>
  );
}
