import { useEffect, useState } from "react";
import { formatNumberBox, parseNumberBox, type NumberRange } from "../../lib/numberBox";
import { cn } from "./cn";
import { Slider } from "./Slider";

export interface NumberBoxProps extends NumberRange {
  value: number;
  onChange: (value: number) => void;
  label: string;
  className?: string;
  disabled?: boolean;
  /** Value typed text that is not a number gives instead of restoring the previous one. */
  fallback?: number;
}

/**
 * A text box for a number: "," or "." as decimal separator; on Enter or leaving the box the
 * text is rounded to the step and clamped; text that is not a number, and Escape, restore it.
 */
export function NumberBox({ value, onChange, label, min, max, step, className, disabled, fallback }: NumberBoxProps) {
  const shown = formatNumberBox(value, step);
  const [text, setText] = useState(shown);
  const [editing, setEditing] = useState(false);
  useEffect(() => {
    if (!editing) setText(shown);
  }, [shown, editing]);

  const commit = () => {
    const next = parseNumberBox(text, { min, max, step }, fallback ?? value);
    setEditing(false);
    setText(formatNumberBox(next, step));
    if (next !== value) onChange(next);
  };

  return (
    <input
      type="text"
      inputMode="decimal"
      aria-label={label}
      disabled={disabled}
      value={editing ? text : shown}
      onFocus={() => {
        setText(shown);
        setEditing(true);
      }}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === "Enter") commit();
        if (e.key === "Escape") {
          e.stopPropagation();
          setText(shown);
          setEditing(false);
          e.currentTarget.blur();
        }
      }}
      className={cn(
        "h-8 w-20 rounded-md border bg-background px-2 text-right font-mono text-sm tabular-nums",
        "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
        className,
      )}
    />
  );
}

export interface NumberSliderProps extends NumberRange {
  value: number;
  onChange: (value: number) => void;
  /** Visible and accessible name. */
  label: string;
  /** Shown small beside the label, e.g. the console variable. */
  hint?: string;
  /** How the current value reads next to the label (e.g. "∞" for 0); the box shows the number. */
  format?: (value: number) => string;
  disabled?: boolean;
}

/** The slider and number box pair every numeric setting uses. */
export function NumberSlider({ value, onChange, label, hint, min, max, step, format, disabled }: NumberSliderProps) {
  const snap = (v: number) => parseNumberBox(String(v), { min, max, step }, value);
  return (
    <div className="space-y-1.5 py-1">
      <div className="flex items-center justify-between gap-2">
        <div className="min-w-0">
          <div className="text-sm font-medium leading-5">{label}</div>
          {hint && <div className="truncate font-mono text-[11px] text-muted-foreground">{hint}</div>}
        </div>
        <div className="flex items-center gap-2">
          {format && <span className="text-xs text-muted-foreground">{format(value)}</span>}
          <NumberBox value={value} onChange={onChange} label={label} min={min} max={max} step={step} disabled={disabled} />
        </div>
      </div>
      <Slider value={value} min={min} max={max} step={step} label={label} disabled={disabled} onChange={(v) => onChange(snap(v))} />
    </div>
  );
}
