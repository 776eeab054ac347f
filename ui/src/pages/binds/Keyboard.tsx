import { memo, useCallback, useRef, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "../../components/ui/cn";
import { CATEGORY_BY_ID, categoryOf } from "../../lib/bindCategories";
import type { BindMap } from "../../lib/binds";
import {
  KEY_UNIT_REM, KEYBOARD_ROWS, keyLabel, MOUSE_KEYS, NAV_ROWS, neighbourKey, NUMPAD_ROWS, type DrawnKey,
} from "../../lib/keyNames";

const ARROWS: Record<string, "left" | "right" | "up" | "down"> = {
  ArrowLeft: "left", ArrowRight: "right", ArrowUp: "up", ArrowDown: "down",
};

interface BlockProps {
  label: string;
  rows: DrawnKey[][];
  binds: BindMap;
  selected: string | null;
  onSelect: (name: string) => void;
  className?: string;
}

// One block of keys with a roving tab stop: Tab enters the block once, arrow keys move between keys,
// Enter or Space selects.
const KeyBlock = memo(function KeyBlock({ label, rows, binds, selected, onSelect, className }: BlockProps) {
  const ref = useRef<HTMLDivElement>(null);
  const names = rows.flat().map((k) => k.name);
  const tabStop = selected && names.includes(selected) ? selected : names[0];

  const onKeyDown = useCallback(
    (e: KeyboardEvent<HTMLButtonElement>, name: string) => {
      const dir = ARROWS[e.key];
      if (!dir) return;
      e.preventDefault();
      const next = neighbourKey(rows, name, dir);
      if (next) ref.current?.querySelector<HTMLButtonElement>(`[data-key="${CSS.escape(next)}"]`)?.focus();
    },
    [rows],
  );

  return (
    <div ref={ref} role="group" aria-label={label} className={cn("flex flex-col gap-1", className)}>
      {rows.map((row, r) => (
        <div key={r} className="flex gap-1">
          {row.map((key) => {
            const command = binds[key.name];
            const colour = command ? CATEGORY_BY_ID[categoryOf(command)].colour : null;
            const width = (key.width ?? 1) * KEY_UNIT_REM;
            const isSelected = selected === key.name;
            return (
              <button
                key={key.name}
                type="button"
                data-key={key.name}
                aria-pressed={isSelected}
                aria-label={command ? `${key.name}: ${command}` : key.name}
                title={command ? `${key.name} → ${command}` : key.name}
                tabIndex={key.name === tabStop ? 0 : -1}
                onClick={() => onSelect(key.name)}
                onKeyDown={(e) => onKeyDown(e, key.name)}
                style={{
                  width: `${width - 0.25}rem`,
                  marginLeft: key.gapBefore ? `${key.gapBefore * KEY_UNIT_REM}rem` : undefined,
                  backgroundColor: colour ? `${colour}2e` : undefined,
                  borderColor: colour ?? undefined,
                }}
                className={cn(
                  "relative flex h-10 shrink-0 flex-col items-center justify-center overflow-hidden rounded-md border bg-secondary/60 px-0.5",
                  "text-[11px] font-semibold leading-none text-foreground transition-colors hover:border-primary/60",
                  "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-1 focus-visible:ring-offset-background",
                  isSelected && "ring-2 ring-primary ring-offset-1 ring-offset-background",
                )}
              >
                <span aria-hidden="true">{keyLabel(key)}</span>
                {command && (
                  <span aria-hidden="true" className="mt-0.5 max-w-full truncate text-[8.5px] font-normal text-foreground/80">
                    {command}
                  </span>
                )}
              </button>
            );
          })}
        </div>
      ))}
    </div>
  );
});

export const Keyboard = memo(function Keyboard({
  binds,
  selected,
  onSelect,
}: {
  binds: BindMap;
  selected: string | null;
  onSelect: (name: string) => void;
}) {
  const { t } = useTranslation("binds");
  return (
    <div className="panel overflow-x-auto p-4">
      <div className="flex flex-wrap items-start gap-x-5 gap-y-4">
        <KeyBlock label={t("keyboardLabel")} rows={KEYBOARD_ROWS} binds={binds} selected={selected} onSelect={onSelect} />
        <div className="flex gap-5">
          <KeyBlock label={t("navLabel")} rows={NAV_ROWS} binds={binds} selected={selected} onSelect={onSelect} className="mt-11" />
          <KeyBlock label={t("numpadLabel")} rows={NUMPAD_ROWS} binds={binds} selected={selected} onSelect={onSelect} className="mt-11" />
          <div className="mt-11 flex flex-col gap-1.5">
            <span className="text-[11px] font-semibold uppercase tracking-wider text-muted-foreground">{t("mouse")}</span>
            <KeyBlock label={t("mouse")} rows={[MOUSE_KEYS.slice(0, 4), MOUSE_KEYS.slice(4)]} binds={binds} selected={selected} onSelect={onSelect} />
          </div>
        </div>
      </div>
    </div>
  );
});
