import * as ToggleGroup from "@radix-ui/react-toggle-group";
import type { ReactNode } from "react";
import { cn } from "./cn";

export interface Choice<T extends string | number> {
  value: T;
  label: ReactNode;
  /** Accessible name when the label is not text (a colour swatch). */
  ariaLabel?: string;
  /** Small second line under the label. */
  sub?: ReactNode;
}

export interface ChoiceGroupProps<T extends string | number> {
  value: T | null;
  options: Choice<T>[];
  onChange: (value: T) => void;
  /** Accessible name of the group. */
  label: string;
  className?: string;
  itemClassName?: string;
}

/**
 * A row of mutually exclusive buttons (Radix toggle group): arrow keys move between them,
 * Space/Enter picks one. Values may be numbers; they are matched by their text form.
 */
export function ChoiceGroup<T extends string | number>({ value, options, onChange, label, className, itemClassName }: ChoiceGroupProps<T>) {
  return (
    <ToggleGroup.Root
      type="single"
      aria-label={label}
      value={value === null ? "" : String(value)}
      onValueChange={(v) => {
        const picked = options.find((o) => String(o.value) === v);
        if (picked) onChange(picked.value);
      }}
      className={cn("flex flex-wrap gap-1.5", className)}
    >
      {options.map((o) => (
        <ToggleGroup.Item
          key={String(o.value)}
          value={String(o.value)}
          aria-label={o.ariaLabel}
          className={cn(
            "inline-flex min-h-8 flex-col items-center justify-center rounded-md border bg-background/40 px-2.5 py-1 text-xs font-medium transition-colors",
            "hover:border-primary/50 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
            "data-[state=on]:border-primary data-[state=on]:bg-primary/15 data-[state=on]:text-foreground",
            itemClassName,
          )}
        >
          <span>{o.label}</span>
          {o.sub && <span className="text-[10px] font-normal text-muted-foreground">{o.sub}</span>}
        </ToggleGroup.Item>
      ))}
    </ToggleGroup.Root>
  );
}
