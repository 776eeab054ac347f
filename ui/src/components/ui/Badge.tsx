import type { ReactNode } from "react";
import { cn } from "./cn";

type Tone = "primary" | "accent" | "muted" | "success" | "danger";
const tones: Record<Tone, string> = {
  primary: "border-primary/40 bg-primary/10 text-primary",
  accent: "border-accent/40 bg-accent/10 text-accent",
  muted: "border-border bg-muted text-muted-foreground",
  success: "border-success/40 bg-success/10 text-success",
  danger: "border-destructive/50 bg-destructive/15 text-danger",
};

export function Badge({ tone = "muted", className, children }: { tone?: Tone; className?: string; children: ReactNode }) {
  return (
    <span
      className={cn(
        "inline-flex items-center rounded border px-1.5 py-px text-[10px] font-semibold uppercase leading-4 tracking-wider",
        tones[tone],
        className,
      )}
    >
      {children}
    </span>
  );
}
