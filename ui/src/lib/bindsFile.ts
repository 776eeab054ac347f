// The binds block written as autoexec.cfg.
import type { BindMap } from "./binds";

export interface BindEntry {
  key: string;
  command: string;
}

const collator = new Intl.Collator("en");

/**
 * Keys trimmed and lower-cased, commands trimmed with inner whitespace collapsed, empty keys dropped,
 * sorted by key. Two map keys that differ only in case become one entry (the later one wins), so the
 * file never binds one key twice.
 */
export function bindEntries(binds: BindMap): BindEntry[] {
  const byKey = new Map<string, string>();
  for (const [rawKey, rawCommand] of Object.entries(binds)) {
    const key = rawKey.trim().toLowerCase();
    if (!key) continue;
    byKey.set(key, String(rawCommand ?? "").trim().replace(/\s+/g, " "));
  }
  return [...byKey].map(([key, command]) => ({ key, command })).sort((a, b) => collator.compare(a.key, b.key));
}

export const cleanAliases = (aliases: readonly string[]) => aliases.map((a) => a.trim()).filter(Boolean);

const quote = (text: string) => `"${text.replace(/\\/g, "\\\\").replace(/"/g, '\\"')}"`;

export const BINDS_FILE_HEADER = [
  "// Binds - Halvex",
  "// Review this block before writing: it replaces autoexec.cfg through the desktop writer.",
];

export function buildBindsFile(binds: BindMap, aliases: readonly string[]): string[] {
  const lines = [...BINDS_FILE_HEADER, ...cleanAliases(aliases), ""];
  for (const e of bindEntries(binds)) if (e.command) lines.push(`bind ${quote(e.key)} ${quote(e.command)}`);
  return lines;
}
