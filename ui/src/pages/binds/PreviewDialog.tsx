import { Loader2, Save } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { Dialog } from "../../components/ui/Dialog";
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
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("dialog.title")}
      description={t("dialog.counts", { binds: validation.bindCount, aliases: validation.aliasCount })}
      closeLabel={t("dialog.close")}
      footer={
        <div className="flex flex-wrap items-center justify-between gap-3">
          <p className="min-w-0 max-w-md flex-1 text-[11px] text-muted-foreground">{t("dialog.footer")}</p>
          <div className="flex gap-2">
            <Button variant="outline" onClick={() => onOpenChange(false)}>
              {t("dialog.cancel")}
            </Button>
            <Button variant="primary" disabled={writing || validation.errors.length > 0} onClick={onWrite}>
              {writing ? <Loader2 className="h-4 w-4 animate-spin" /> : <Save className="h-4 w-4" />}
              {writing ? t("writing") : t("dialog.write")}
            </Button>
          </div>
        </div>
      }
    >
      <div className="flex flex-col gap-4">
        <div className="grid gap-3 sm:grid-cols-[1fr_auto_auto]">
          <div className="min-w-0 rounded-md border bg-background/40 px-3 py-2">
            <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{t("dialog.file")}</div>
            <div className="selectable break-all font-mono text-xs" data-testid="binds-destination">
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
    </Dialog>
  );
}
