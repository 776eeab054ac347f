import { Check, X } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { CATEGORY_BY_ID, categoryOf, quickCommandGroups } from "../../lib/bindCategories";

const groups = quickCommandGroups();

export function BindEditor({
  keyName,
  command,
  onApply,
  onClear,
}: {
  keyName: string;
  command: string | undefined;
  onApply: (command: string) => void;
  onClear: () => void;
}) {
  const { t } = useTranslation("binds");
  const [text, setText] = useState(command ?? "");
  // A macro, a preset or a quick command may change the binding while the editor is open.
  useEffect(() => setText(command ?? ""), [command]);
  const colour = command ? CATEGORY_BY_ID[categoryOf(command)].colour : undefined;
  const inputId = `bind-command-${keyName}`;

  return (
    <section className="panel p-5" aria-label={keyName}>
      <div className="flex flex-wrap items-center gap-3">
        <kbd className="rounded-md border border-primary/50 bg-primary/10 px-2.5 py-1 font-mono text-sm font-bold text-foreground">
          {keyName}
        </kbd>
        <code
          className="selectable rounded px-2 py-0.5 font-mono text-sm text-foreground"
          style={colour ? { backgroundColor: `${colour}2e`, boxShadow: `inset 3px 0 0 ${colour}` } : undefined}
          data-testid="current-command"
        >
          {command ?? t("editor.unbound")}
        </code>
      </div>
      <form
        className="mt-4 flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          onApply(text);
        }}
      >
        <label htmlFor={inputId} className="sr-only">
          {t("editor.commandFor", { key: keyName })}
        </label>
        <input
          id={inputId}
          value={text}
          onChange={(e) => setText(e.target.value)}
          placeholder={t("editor.placeholder")}
          autoComplete="off"
          spellCheck={false}
          className="h-9 min-w-0 flex-1 rounded-md border bg-background px-3 font-mono text-sm placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        <Button type="submit" variant="primary">
          <Check className="h-4 w-4" />
          {t("editor.apply")}
        </Button>
        {command !== undefined && (
          <Button variant="outline" onClick={onClear}>
            <X className="h-4 w-4" />
            {t("editor.clear")}
          </Button>
        )}
      </form>
      <div className="mt-5 flex flex-col gap-3">
        {groups.map((g) => (
          <div key={g.id}>
            <div className="mb-1.5 flex items-center gap-2 text-[11px] font-semibold uppercase tracking-wider text-muted-foreground">
              <span className="h-2 w-2 rounded-full" style={{ backgroundColor: CATEGORY_BY_ID[g.id].colour }} aria-hidden="true" />
              {t(`categories.${g.id}`)}
            </div>
            <div className="flex flex-wrap gap-1.5">
              {g.items.map((q) => {
                const active = command?.trim() === q.command;
                return (
                  <button
                    key={q.command}
                    type="button"
                    aria-pressed={active}
                    onClick={() => {
                      setText(q.command);
                      onApply(q.command);
                    }}
                    className={cn(
                      "rounded-md border px-2 py-1 text-xs transition-colors hover:border-primary/60",
                      "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
                      active ? "border-primary bg-primary/15 font-semibold text-foreground" : "bg-secondary/50 text-foreground",
                    )}
                  >
                    {t(`quick.${q.label}`)} <span className="font-mono text-[10px] text-muted-foreground">{q.command}</span>
                  </button>
                );
              })}
            </div>
          </div>
        ))}
      </div>
    </section>
  );
}
