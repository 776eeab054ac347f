import type { ReactNode } from "react";
import { cn } from "../../components/ui/cn";

/** One of a row of mutually exclusive buttons; the active one is highlighted. */
export function Choice({ active, onClick, children }: { active: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={cn(
        "flex h-10 flex-1 items-center justify-center gap-2 rounded-md border text-sm font-medium transition-all",
        active
          ? "border-primary/70 bg-primary/[0.12] text-foreground shadow-[0_0_0_1px_hsl(var(--primary)/0.35),0_0_18px_-6px_hsl(var(--primary)/0.7)]"
          : "border-border text-muted-foreground hover:border-primary/35 hover:text-foreground",
      )}
    >
      {children}
    </button>
  );
}
