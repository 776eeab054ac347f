// Counting texts of the sessions list, with the plural form the number asks for.
import type { Lang } from "./language";

/** Russian plural: 1, 21 → one; 2–4, 22–24 → few; 0, 5–20, 11–14 → many. */
export function ruPlural(n: number, one: string, few: string, many: string): string {
  const mod10 = n % 10;
  const mod100 = n % 100;
  if (mod10 === 1 && mod100 !== 11) return one;
  if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return few;
  return many;
}

export function sessionCaption(n: number, lang: Lang): string {
  if (lang === "en") return n === 0 ? "No saved sessions" : `${n} saved session${n === 1 ? "" : "s"}`;
  if (n === 0) return "Нет сохранённых сессий";
  return `${n} ${ruPlural(n, "сохранённая сессия", "сохранённые сессии", "сохранённых сессий")}`;
}

/** "{m}m {s}s" from one minute on, else "{s}s", from whole seconds. */
export function formatDuration(ms: number): string {
  const total = Math.floor(Math.max(0, ms) / 1000);
  const m = Math.floor(total / 60);
  const s = total % 60;
  return m > 0 ? `${m}m ${s}s` : `${s}s`;
}
