import * as RadixTabs from "@radix-ui/react-tabs";
import type { ReactNode } from "react";
import { cn } from "./cn";

/** Radix tabs styled for the pages: arrow keys move between the tab buttons. */
export const Tabs = RadixTabs.Root;

export function TabsList({ children, className, label }: { children: ReactNode; className?: string; label?: string }) {
  return (
    <RadixTabs.List aria-label={label} className={cn("inline-flex flex-wrap items-center gap-1 rounded-lg border bg-card/60 p-1", className)}>
      {children}
    </RadixTabs.List>
  );
}

export function TabsTrigger({ value, children, className }: { value: string; children: ReactNode; className?: string }) {
  return (
    <RadixTabs.Trigger
      value={value}
      className={cn(
        "inline-flex h-8 items-center gap-1.5 rounded-md px-3 text-sm font-medium text-muted-foreground transition-colors",
        "hover:text-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
        "data-[state=active]:bg-primary/15 data-[state=active]:text-foreground data-[state=active]:shadow-[inset_0_-2px_0_hsl(var(--primary))]",
        className,
      )}
    >
      {children}
    </RadixTabs.Trigger>
  );
}

export function TabsContent({ value, children, className }: { value: string; children: ReactNode; className?: string }) {
  return (
    <RadixTabs.Content value={value} className={cn("mt-4 focus-visible:outline-none", className)}>
      {children}
    </RadixTabs.Content>
  );
}
