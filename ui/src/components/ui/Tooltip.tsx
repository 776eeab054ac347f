import * as RadixTooltip from "@radix-ui/react-tooltip";
import type { ReactNode } from "react";

/** Wrap a page (or the app) once so tooltips share their open delay. */
export const TooltipProvider = RadixTooltip.Provider;

/**
 * A hover and focus tooltip (Radix) around one focusable child. A disabled button gets no
 * pointer events, so the child is wrapped in a span that still receives hover.
 */
export function Tooltip({ content, children, side = "bottom" }: { content: ReactNode; children: ReactNode; side?: "top" | "bottom" | "left" | "right" }) {
  return (
    <RadixTooltip.Root delayDuration={300}>
      <RadixTooltip.Trigger asChild>
        <span className="inline-flex">{children}</span>
      </RadixTooltip.Trigger>
      <RadixTooltip.Portal>
        <RadixTooltip.Content
          side={side}
          sideOffset={6}
          className="z-50 max-w-xs rounded-md border bg-card px-2.5 py-1.5 text-xs text-foreground shadow-lg"
        >
          {content}
          <RadixTooltip.Arrow className="fill-card" />
        </RadixTooltip.Content>
      </RadixTooltip.Portal>
    </RadixTooltip.Root>
  );
}
