// Figures of the Dashboard's tiles and sections, as numbers; the page adds the units.
/** Gigabytes with one decimal from mebibytes; null when 0 or absent ("no data"). */
export function gigabytes(mb: number | null | undefined): string | null {
  if (!mb) return null;
  return (mb / 1024).toFixed(1);
}

/** A clock as GHz with two decimals from 1000 MHz on, else MHz; null when 0 or absent. */
export function frequency(mhz: number | null | undefined): { value: string; unit: "ghz" | "mhz" } | null {
  if (!mhz) return null;
  return mhz >= 1000 ? { value: (mhz / 1000).toFixed(2), unit: "ghz" } : { value: String(mhz), unit: "mhz" };
}

/** (total − available) / total × 100, rounded; null without a total. */
export function memoryUsePercent(totalMb: number, availableMb: number): number | null {
  if (!(totalMb > 0)) return null;
  return Math.round(((totalMb - availableMb) / totalMb) * 100);
}

/** The crosshair preview's aspect: 4:3 when the aspect mode is 0 or width / height is below 1.45. */
export function previewAspect(video: { aspectRatioMode: number; resWidth: number; resHeight: number }): "4:3" | "16:9" {
  if (video.aspectRatioMode === 0) return "4:3";
  const { resWidth: w, resHeight: h } = video;
  if (w > 0 && h > 0 && w / h < 1.45) return "4:3";
  return "16:9";
}
