import * as Dialog from "@radix-ui/react-dialog";
import { Loader2, Save, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { autoexecDestination } from "../../lib/autoexecBuilder";
import type { BindsValidation } from "../../lib/bindValidation";
import { ValidationList } from "./ValidationList";

function lineClass(line: string) {
  const t = line.trim();
  if (t.startsWith("//")) return "text-muted-foreground";
  if (t.startsWith("bind")) return "font-medium text-foreground";
  return "text-foreground";
}

export function BindsPreviewDialog({
  open,
  onOpenChange,
  lines,
  validation,
  cfgPath,
  writing,
  onWrite,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  lines: string[];
  validation: BindsValidation;
  cfgPath: string | null;
  writing: boolean;
  onWrite: () => void;
}) {
  const { t } = useTranslation("binds");
  const destination = autoexecDestination(cfgPath);
  let number = 0;
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/60 backdrop-blur-[2px]" />
        <Dialog.Content
          className="fixed left-1/2 top-1/2 z-50 flex max-h-[88vh] w-[min(760px,94vw)] -translate-x-1/2 -translate-y-1/2 flex-col rounded-lg border bg-card shadow-2xl focus:outline-none"
        >
          <header className="flex items-start justify-between gap-4 border-b px-5 py-4">
            <div>
              <Dialog.Title className="text-base font-semibold">{t("dialog.title")}</Dialog.Title>
              <Dialog.Description className="mt-0.5 text-xs text-muted-foreground">
                {t("dialog.counts", { binds: validation.bindCount, aliases: validation.aliasCount })}
              </Dialog.Description>
            </div>
            <Dialog.Close asChild>
              <Button size="icon" variant="ghost" aria-label={t("dialog.cancel")}>
                <X className="h-4 w-4" />
              </Button>
            </Dialog.Close>
          </header>
          <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-5 py-4">
            <div className="grid gap-3 sm:grid-cols-[1fr_auto_auto]">
              <div className="min-w-0 rounded-md border bg-background/40 px-3 py-2">
                <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{t("dialog.file")}</div>
                <div className="selectable truncate font-mono text-xs" data-testid="binds-destination">
                  {destination ?? t("dialog.noPath")}
                </div>
              </div>
              <div className="rounded-md border bg-background/40 px-3 py-2 text-center">
                <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{t("dialog.errors")}</div>
                <div className={cn("text-lg font-bold", validation.errors.length > 0 ? "text-danger" : "text-foreground")} data-testid="binds-errors">
                  {validation.errors.length}
                </div>
              </div>
              <div className="rounded-md border bg-background/40 px-3 py-2 text-center">
                <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{t("dialog.warnings")}</div>
                <div className="text-lg font-bold" data-testid="binds-warnings">
                  {validation.warnings.length}
                </div>
              </div>
            </div>
            <ValidationList validation={validation} warningLimit={20} />
            <pre className="selectable overflow-x-auto rounded-md border bg-background/60 py-2 font-mono text-xs leading-5" data-testid="binds-lines">
              {lines.map((line, i) => {
                const empty = line.trim() === "";
                if (!empty) number += 1;
                return (
                  <div key={i} className="flex">
                    <span className="w-10 shrink-0 select-none pr-3 text-right text-muted-foreground" aria-hidden="true">
                      {empty ? "" : number}
                    </span>
                    <span className={cn("whitespace-pre", lineClass(line))}>{line || " "}</span>
                  </div>
                );
              })}
            </pre>
          </div>
          <footer className="flex flex-wrap items-center justify-between gap-3 border-t px-5 py-3">
            <p className="max-w-md text-[11px] text-muted-foreground">{t("dialog.footer")}</p>
            <div className="flex gap-2">
              <Dialog.Close asChild>
                <Button variant="outline">{t("dialog.cancel")}</Button>
              </Dialog.Close>
              <Button variant="primary" disabled={writing || validation.errors.length > 0} onClick={onWrite}>
                {writing ? <Loader2 className="h-4 w-4 animate-spin" /> : <Save className="h-4 w-4" />}
                {writing ? t("writing") : t("dialog.write")}
              </Button>
            </div>
          </footer>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
