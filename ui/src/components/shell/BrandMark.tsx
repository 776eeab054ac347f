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
      <path d="M13.5 16v16M21.5 16v16M13.5 24h8" stroke="hsl(var(--primary))" strokeWidth="3.2" fill="none" />
      <path d="M26 16.5l9 15M35 16.5l-9 15" stroke="hsl(var(--accent))" strokeWidth="3.2" strokeLinecap="round" fill="none" />
    </svg>
  );
}
