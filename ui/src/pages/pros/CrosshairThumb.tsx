import type { CrosshairParams } from "../../lib/crosshair";
import { crosshairShape } from "../../lib/crosshairPreview";

/** The crosshair drawn centred in a square of `size` pixels; one game unit is size/240 pixels. */
export function CrosshairThumb({
  params,
  size,
  background = "#5a5a5a",
  label,
}: {
  params: CrosshairParams | null;
  size: number;
  background?: string;
  label?: string;
}) {
  const c = size / 2;
  const shape = params ? crosshairShape(params, c, c, size / 240) : null;
  return (
    <svg
      width={size}
      height={size}
      viewBox={`0 0 ${size} ${size}`}
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      className="shrink-0 rounded-md"
      style={{ backgroundColor: background }}
    >
      {shape ? (
        <>
          {shape.outlineExtra !== null && (
            <g stroke="black" strokeOpacity={0.92} strokeWidth={shape.lineWidth + shape.outlineExtra}>
              {shape.arms.map((a, i) => (
                <line key={i} {...a} />
              ))}
              {shape.dot && <circle cx={shape.dot.x} cy={shape.dot.y} r={shape.dot.r + shape.outlineExtra / 2} fill="black" fillOpacity={0.92} stroke="none" />}
            </g>
          )}
          <g stroke={shape.color} strokeWidth={shape.lineWidth} opacity={shape.opacity}>
            {shape.arms.map((a, i) => (
              <line key={i} {...a} />
            ))}
            {shape.dot && <circle cx={shape.dot.x} cy={shape.dot.y} r={shape.dot.r} fill={shape.color} stroke="none" />}
          </g>
        </>
      ) : (
        <text x={c} y={c} textAnchor="middle" dominantBaseline="central" fill="#e5e5e5" fontSize={size / 3}>
          ?
        </text>
      )}
    </svg>
  );
}
