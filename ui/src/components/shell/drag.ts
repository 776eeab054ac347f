import type { MouseEvent } from "react";
import { shell } from "../../lib/client";

// Page-drawn window drag regions: a primary-button press starts the shell's move.
// Presses on buttons and links inside a region do not drag.
export const dragRegionProps = {
  onMouseDown(e: MouseEvent<HTMLElement>) {
    if (e.button !== 0) return;
    const target = e.target as HTMLElement;
    if (target.closest("button, a, input, select, textarea, [data-no-drag]")) return;
    shell.startWindowDrag();
  },
};
