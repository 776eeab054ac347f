// The number box beside every slider: typed text is read on Enter or blur.

export interface NumberRange {
  min: number;
  max: number;
  step: number;
}

/** Decimals a step has: 0.05 → 2, 0.5 → 1, 1 → 0. */
export function stepDecimals(step: number): number {
  const text = String(step);
  const exp = /e-(\d+)$/.exec(text);
  if (exp) return Number(exp[1]);
  const dot = text.indexOf(".");
  return dot < 0 ? 0 : text.length - dot - 1;
}

/** Rounds to the nearest multiple of the step, clamps to the range, trims float noise. */
export function snapToStep(value: number, { min, max, step }: NumberRange): number {
  const decimals = stepDecimals(step);
  const stepped = step > 0 ? Math.round(value / step) * step : value;
  const clamped = Math.min(max, Math.max(min, stepped));
  return Number(clamped.toFixed(decimals));
}

const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)$/;

/**
 * The value typed text stands for: "," counts as the decimal separator; text that is not a
 * number gives back the previous value.
 */
export function parseNumberBox(text: string, range: NumberRange, previous: number): number {
  const normalized = text.trim().replace(",", ".");
  if (!NUMBER.test(normalized)) return previous;
  const n = Number(normalized);
  if (!Number.isFinite(n)) return previous;
  return snapToStep(n, range);
}

/** How the box shows a value: as many decimals as the step has, at most. */
export function formatNumberBox(value: number, step: number): string {
  return String(Number(value.toFixed(stepDecimals(step))));
}
