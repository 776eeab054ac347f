import * as Select from "@radix-ui/react-select";
import { Check, ChevronDown, Download, Plus, RotateCcw, Trash2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { CATEGORY_BY_ID, categoryOf, MACROS, PRO_BIND_PRESETS, type Macro } from "../../lib/bindCategories";
import type { BindMap } from "../../lib/binds";

const collator = new Intl.Collator("en");

function Panel({ title, actions, children }: { title: ReactNode; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="panel p-4">
      <header className="mb-3 flex items-center justify-between gap-2">
        <h2 className="text-[13px] font-semibold tracking-tight">{title}</h2>
        {actions}
      </header>
      {children}
    </section>
  );
}

export function PresetsPanel({ onImport }: { onImport: (name: string, binds: BindMap) => void }) {
  const { t } = useTranslation("binds");
  const [choice, setChoice] = useState<string>("");
  const preset = PRO_BIND_PRESETS.find((p) => p.name === choice);
  return (
    <Panel title={t("presets.title")}>
      <div className="flex gap-2">
        <Select.Root value={choice} onValueChange={setChoice}>
          <Select.Trigger
            aria-label={t("presets.title")}
            className="flex h-8 min-w-0 flex-1 items-center justify-between rounded-md border bg-background px-2.5 text-xs focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring data-[placeholder]:text-muted-foreground"
          >
            <Select.Value placeholder={t("presets.choose")} />
            <Select.Icon>
              <ChevronDown className="h-3.5 w-3.5" />
            </Select.Icon>
          </Select.Trigger>
          <Select.Portal>
            <Select.Content position="popper" sideOffset={4} className="z-50 min-w-[10rem] rounded-md border bg-card p-1 shadow-xl">
              <Select.Viewport>
                {PRO_BIND_PRESETS.map((p) => (
                  <Select.Item
                    key={p.name}
                    value={p.name}
                    className="flex cursor-default select-none items-center justify-between rounded px-2 py-1.5 text-xs text-foreground outline-none data-[highlighted]:bg-secondary"
                  >
                    <Select.ItemText>{p.name}</Select.ItemText>
                    <Select.ItemIndicator>
                      <Check className="h-3.5 w-3.5" />
                    </Select.ItemIndicator>
                  </Select.Item>
                ))}
              </Select.Viewport>
            </Select.Content>
          </Select.Portal>
        </Select.Root>
        <Button size="sm" variant="outline" disabled={!preset} onClick={() => preset && onImport(preset.name, preset.binds)}>
          <Download className="h-3.5 w-3.5" />
          {t("presets.import")}
        </Button>
      </div>
    </Panel>
  );
}

export function MacrosPanel({ onAdd }: { onAdd: (macro: Macro) => void }) {
  const { t } = useTranslation("binds");
  return (
    <Panel title={t("macros.title")}>
      <ul className="flex flex-col gap-1.5">
        {MACROS.map((m) => (
          <li key={m.id} className="flex items-center gap-2 rounded-md border bg-background/40 px-2.5 py-2">
            <span className="h-6 w-1 shrink-0 rounded-full" style={{ backgroundColor: CATEGORY_BY_ID[m.category].colour }} aria-hidden="true" />
            <div className="min-w-0 flex-1">
              <div className="text-xs font-semibold">{t(`macros.items.${m.id}.label`)}</div>
              <div className="truncate text-[11px] text-muted-foreground">{t(`macros.items.${m.id}.description`)}</div>
              <div className="mt-0.5 truncate font-mono text-[10px] text-muted-foreground">
                {m.key} → {m.command}
              </div>
            </div>
            <Button
              size="icon"
              variant="ghost"
              aria-label={`${t("macros.add")}: ${t(`macros.items.${m.id}.label`)}`}
              title={t("macros.add")}
              onClick={() => onAdd(m)}
            >
              <Plus className="h-4 w-4" />
            </Button>
          </li>
        ))}
      </ul>
    </Panel>
  );
}

export function AliasesPanel({ aliases, onClear }: { aliases: string[]; onClear: () => void }) {
  const { t } = useTranslation("binds");
  return (
    <Panel
      title={t("aliases.title", { count: aliases.length })}
      actions={
        aliases.length > 0 && (
          <Button size="icon" variant="ghost" aria-label={t("aliases.clear")} title={t("aliases.clear")} onClick={onClear}>
            <Trash2 className="h-4 w-4" />
          </Button>
        )
      }
    >
      {aliases.length > 0 && (
        <ul className="selectable flex flex-col gap-1 font-mono text-[11px] text-muted-foreground" data-testid="alias-list">
          {aliases.map((a) => (
            <li key={a} className="break-all">
              {a}
            </li>
          ))}
        </ul>
      )}
    </Panel>
  );
}

export function AllBindsPanel({
  binds,
  conflictKeys,
  selected,
  onSelect,
  onReset,
}: {
  binds: BindMap;
  conflictKeys: ReadonlySet<string>;
  selected: string | null;
  onSelect: (key: string) => void;
  onReset: () => void;
}) {
  const { t } = useTranslation("binds");
  const entries = Object.entries(binds).sort(([a], [b]) => collator.compare(a, b));
  return (
    <Panel
      title={t("all.title", { count: entries.length })}
      actions={
        <Button size="icon" variant="ghost" aria-label={t("all.reset")} title={t("all.reset")} onClick={onReset}>
          <RotateCcw className="h-4 w-4" />
        </Button>
      }
    >
      <ul className="flex max-h-80 flex-col gap-0.5 overflow-y-auto pr-1" data-testid="all-binds">
        {entries.map(([key, command]) => (
          <li key={key}>
            <button
              type="button"
              onClick={() => onSelect(key)}
              aria-current={selected === key ? "true" : undefined}
              className={cn(
                "flex w-full items-center gap-2 rounded px-2 py-1 text-left text-xs hover:bg-secondary/70",
                "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
                selected === key && "bg-secondary",
              )}
            >
              <span
                className={cn("w-20 shrink-0 truncate font-mono font-semibold", conflictKeys.has(key) ? "text-danger" : "text-foreground")}
              >
                {key}
              </span>
              <span className="h-1.5 w-1.5 shrink-0 rounded-full" style={{ backgroundColor: CATEGORY_BY_ID[categoryOf(command)].colour }} aria-hidden="true" />
              <span className="truncate font-mono text-muted-foreground">{command}</span>
            </button>
          </li>
        ))}
      </ul>
    </Panel>
  );
}
