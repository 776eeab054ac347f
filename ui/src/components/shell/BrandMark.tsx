// The product's monogram: "HX" cut into a hexagonal plate.
export function BrandMark({ size = 36 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 48 48" aria-hidden="true" className="shrink-0">
      <defs>
        <linearGradient id="hx-plate" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="hsl(var(--primary))" />
          <stop offset="1" stopColor="hsl(var(--primary) / 0.55)" />
        </linearGradient>
      </defs>
      <path d="M24 2 43 13v22L24 46 5 35V13Z" fill="url(#hx-plate)" />
      <path d="M24 6.5 39.2 15.2v17.6L24 41.5 8.8 32.8V15.2Z" fill="hsl(var(--background))" opacity="0.9" />
      <path d="M13 16h4v6.2h6V16h4v16h-4v-6.2h-6V32h-4Z" fill="hsl(var(--primary))" />
      <path d="m27.5 16h4.4l2.6 4.6 2.6-4.6h4.4l-4.8 8 4.8 8h-4.4l-2.6-4.6-2.6 4.6h-4.4l4.8-8Z" fill="hsl(var(--accent))" transform="translate(-3.2 0) scale(0.94 1) translate(1.7 0)" />
    </svg>
  );
}
