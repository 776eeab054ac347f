// Flag emoji need a font that has them (Windows has none), so the country shows as its letters.
const letters = (flag: string) =>
  [...flag].map((c) => {
    const cp = c.codePointAt(0)!;
    return cp >= 0x1f1e6 && cp <= 0x1f1ff ? String.fromCharCode(cp - 0x1f1e6 + 65) : "";
  }).join("");

export function Flag({ country }: { country: string }) {
  const code = letters(country) || country;
  return (
    <span className="inline-flex h-4 min-w-[1.5rem] items-center justify-center rounded-sm border bg-secondary px-1 font-mono text-[9px] font-bold leading-none text-foreground" title={code}>
      {code}
    </span>
  );
}
