// Building blocks of the Dashboard: chips, tiles and labelled rows.
import type { ReactNode } from "react";
import { cn } from "../../components/ui/cn";

export type ChipTone = "ok" | "warn" | "bad" | "busy";

const chipTones: Record<ChipTone, string> = {
  ok: "border-success/40 bg-success/10 text-success",
  warn: "border-accent/50 bg-accent/10 text-orange-300 [.light_&]:text-orange-800",
  bad: "border-destructive/50 bg-destructive/10 text-danger",
  busy: "border-border bg-muted text-muted-foreground",
};

export function Chip({ tone, icon, children }: { tone: ChipTone; icon: ReactNode; children: ReactNode }) {
  return (
    <span className={cn("inline-flex items-center gap-1.5 rounded-full border px-2.5 py-1 text-xs font-semibold", chipTones[tone])} data-testid="chip">
      {icon}
      {children}
    </span>
  );
}

export function Tile({ icon, label, value, detail, testId }: { icon: ReactNode; label: string; value: ReactNode; detail: ReactNode; testId: string }) {
  return (
    <div className="panel p-4" data-testid={testId}>
      <div className="flex items-center gap-2 text-xs font-medium uppercase tracking-wider text-muted-foreground">
        {icon}
        {label}
      </div>
      <div className="mt-2 font-mono text-2xl font-bold tabular-nums">{value}</div>
      <div className="mt-1 text-xs text-muted-foreground">{detail}</div>
    </div>
  );
}

export function Row({ label, value, hint, mono }: { label: string; value: ReactNode; hint?: ReactNode; mono?: boolean }) {
  return (
    <div className="grid grid-cols-[minmax(7rem,38%)_1fr] items-baseline gap-3 py-1.5">
      <div className="text-xs text-muted-foreground">{label}</div>
      <div className="min-w-0">
        <div className={cn("selectable break-words text-[13px]", mono && "font-mono")}>{value}</div>
        {hint && <div className="mt-0.5 text-[11px] text-muted-foreground">{hint}</div>}
      </div>
    </div>
  );
}

export function Placeholder({ lines = 3 }: { lines?: number }) {
  return (
    <div className="space-y-2" aria-hidden="true">
      {Array.from({ length: lines }, (_, i) => (
        <div key={i} className="h-4 animate-pulse rounded bg-muted" style={{ width: `${80 - i * 12}%` }} />
      ))}
    </div>
  );
}

export function MiniTile({ label, value, unit }: { label: string; value: ReactNode; unit?: string }) {
  return (
    <div className="rounded-md border bg-background/40 px-3 py-2.5">
      <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{label}</div>
      {/* Four tiles share half the page column: the unit is small and stays beside the figure. */}
      <div className="mt-1 whitespace-nowrap font-mono text-lg font-semibold tabular-nums" data-testid="mini-value">
        {value}
        {unit && <span className="ml-1 text-xs font-normal text-muted-foreground">{unit}</span>}
      </div>
    </div>
  );
}
