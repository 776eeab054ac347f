// Checks on the binds before they are written; errors block writing.
import type { BindMap } from "./binds";
import { bindEntries, cleanAliases } from "./bindsFile";

export type FindingLevel = "error" | "warning";
export interface Finding {
  level: FindingLevel;
  text: string;
}

export interface BindsValidation {
  findings: Finding[];
  errors: Finding[];
  warnings: Finding[];
  bindCount: number;
  aliasCount: number;
}

const DANGEROUS_IN_BIND = /\b(exec|alias|unbindall|quit|exit|disconnect)\b/i;
const LEGACY_IN_BIND = /\b(cl_righthand|r_cleardecals)\b/i;
const DANGEROUS_IN_ALIAS = /\b(exec|unbindall|quit|exit|disconnect)\b/i;

/** Findings in a fixed order: per entry, then duplicates, then alias lines. Errors block writing. */
export function validateBinds(binds: BindMap, aliases: readonly string[]): BindsValidation {
  const entries = bindEntries(binds);
  const cleaned = cleanAliases(aliases);
  const findings: Finding[] = [];
  for (const { key, command } of entries) {
    if (!command) {
      findings.push({ level: "error", text: `${key}: empty bind command` });
      continue;
    }
    if (DANGEROUS_IN_BIND.test(command))
      findings.push({ level: "warning", text: `${key}: command contains exec/alias/unbind/quit style token` });
    if (LEGACY_IN_BIND.test(command))
      findings.push({ level: "warning", text: `${key}: command contains legacy CS:GO token that CS2 may ignore` });
  }
  const keysByCommand = new Map<string, string[]>();
  for (const { key, command } of entries) {
    if (!command) continue;
    keysByCommand.set(command, [...(keysByCommand.get(command) ?? []), key]);
  }
  for (const [command, keys] of keysByCommand)
    if (keys.length > 1) findings.push({ level: "warning", text: `${keys.join(", ")} all run "${command}"` });
  for (const line of cleaned)
    if (DANGEROUS_IN_ALIAS.test(line)) findings.push({ level: "warning", text: `Alias line contains a dangerous token: ${line}` });
  return {
    findings,
    errors: findings.filter((f) => f.level === "error"),
    warnings: findings.filter((f) => f.level === "warning"),
    bindCount: entries.filter((e) => e.command).length,
    aliasCount: cleaned.length,
  };
}
