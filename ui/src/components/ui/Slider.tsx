import * as RadixSlider from "@radix-ui/react-slider";
import { cn } from "./cn";

export interface SliderProps {
  value: number;
  min: number;
  max: number;
  step: number;
  onChange: (value: number) => void;
  /** Accessible name of the thumb. */
  label: string;
  disabled?: boolean;
  className?: string;
}

/** A single-thumb slider (Radix): arrows, Page Up/Down, Home/End from the keyboard. */
export function Slider({ value, min, max, step, onChange, label, disabled, className }: SliderProps) {
  const shown = Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : min;
  return (
    <RadixSlider.Root
      className={cn("relative flex h-5 w-full touch-none select-none items-center", disabled && "opacity-50", className)}
      value={[shown]}
      min={min}
      max={max}
      step={step}
      disabled={disabled}
      onValueChange={(v) => onChange(v[0])}
    >
      <RadixSlider.Track className="relative h-1.5 grow overflow-hidden rounded-full bg-secondary">
        <RadixSlider.Range className="absolute h-full bg-primary" />
      </RadixSlider.Track>
      <RadixSlider.Thumb
        aria-label={label}
        className="block h-4 w-4 rounded-full border-2 border-primary bg-background shadow transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background"
      />
    </RadixSlider.Root>
  );
}
