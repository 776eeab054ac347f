import type { ReactNode } from "react";
import { cn } from "../../components/ui/cn";

/** A titled block inside a tab. */
export function Panel({ title, text, actions, children, className }: { title: ReactNode; text?: ReactNode; actions?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={cn("panel p-4", className)}>
      <header className="mb-3 flex items-start justify-between gap-2">
        <div>
          <h3 className="text-sm font-semibold leading-5">{title}</h3>
          {text && <p className="text-xs text-muted-foreground">{text}</p>}
        </div>
        {actions}
      </header>
      <div className="space-y-3">{children}</div>
    </section>
  );
}

export function SubTitle({ children }: { children: ReactNode }) {
  return <h4 className="pt-1 text-[11px] font-semibold uppercase tracking-wider text-muted-foreground">{children}</h4>;
}

/** Autoexec lines shown as code. */
export function CodeLines({ lines, testId }: { lines: string[]; testId?: string }) {
  return (
    <pre data-testid={testId} className="selectable overflow-x-auto rounded-md border bg-background/60 p-3 font-mono text-[12px] leading-5">
      {lines.map((l, i) => (
        <div key={i} className={l.startsWith("//") ? "text-muted-foreground" : undefined}>
          {l === "" ? "\u00a0" : l}
        </div>
      ))}
    </pre>
  );
}
