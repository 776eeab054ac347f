import { CrosshairThumbnail } from "../../components/CrosshairPreview";
import type { CrosshairParams } from "../../lib/crosshair";

// Magnified: at one game unit = size/240 pixels a 56-pixel card shows a one-pixel dot.
const UNIT_PER_PIXEL = 1 / 20;

/** The shared thumbnail, or a plain square with "?" while the pro's crosshair is not known. */
export function CrosshairThumb({
  params,
  size,
  background = "#5a5a5a",
  label,
}: {
  params: CrosshairParams | null;
  size: number;
  background?: string;
  label: string;
}) {
  if (params) return <CrosshairThumbnail params={params} size={size} unit={size * UNIT_PER_PIXEL} background={background} label={label} />;
  return (
    <div
      role="img"
      aria-label={label}
      className="flex shrink-0 items-center justify-center rounded-md text-lg font-semibold text-white"
      style={{ width: size, height: size, backgroundColor: background }}
    >
      ?
    </div>
  );
}
