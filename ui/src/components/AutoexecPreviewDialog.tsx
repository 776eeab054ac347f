// The dialog shown before autoexec.cfg is written: the counters, where the file goes, the
// beta and skipped commands, and the numbered lines. Every page that writes an autoexec
// (Constructor, Binds, Pro players, Dashboard) opens this one.
import { Copy, Loader2, Save } from "lucide-react";
import { useTranslation } from "react-i18next";
import { registerTexts } from "../i18n";
import { autoexecDestination, isBindLine, isCommentLine, isEchoLine, previewCounts } from "../lib/autoexecBuilder";
import type { FilterResult } from "../lib/commandWhitelist";
import { shell } from "../lib/client";
import { notify } from "../lib/toast";
import { Button } from "./ui/Button";
import { Dialog } from "./ui/Dialog";
import { cn } from "./ui/cn";

const texts = {
  en: {
    title: "autoexec.cfg preview",
    lines: "{{n}} lines",
    destination: "Where the file will be written",
    noDestination: "CS2 cfg path not found",
    beta: "Beta commands in preview",
    skipped: "Skipped for MVP",
    copy: "Copy",
    copied: "Copied!",
    footer: "The file will be written to the CS2 cfg folder. The current autoexec will be saved as a backup.",
    cancel: "Cancel",
    write: "Write to CS2",
    writing: "Writing...",
    close: "Close",
  },
  ru: {
    title: "Предпросмотр autoexec.cfg",
    lines: "{{n}} строк",
    destination: "Куда будет записан файл",
    noDestination: "CS2 cfg path не найден",
    beta: "Beta-команды в preview",
    skipped: "Пропущено для MVP",
    copy: "Скопировать",
    copied: "Скопировано!",
    footer: "Файл будет записан в папку cfg CS2. Текущий autoexec будет сохранён в резервную копию.",
    cancel: "Отмена",
    write: "Записать в CS2",
    writing: "Записываю...",
    close: "Закрыть",
  },
};
registerTexts("autoexecPreview", texts);

export interface AutoexecPreviewDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The filtered lines with their warnings and skipped commands (commandWhitelist.filterAutoexec). */
  result: FilterResult;
  /** The game's cfg folder, or null when the game was not found. */
  cfgPath: string | null;
  /** Called by "Write to CS2"; the page calls write_autoexec and closes the dialog on success. */
  onConfirm: () => void;
  writing: boolean;
}

/** One previewed line: comments, echo and bind lines in their own colours, else command and value apart. */
function PreviewLine({ line }: { line: string }) {
  if (line.trim() === "") return <span>&nbsp;</span>;
  if (isCommentLine(line)) return <span className="text-muted-foreground">{line}</span>;
  if (isEchoLine(line)) return <span className="text-accent">{line}</span>;
  if (isBindLine(line)) return <span className="text-success">{line}</span>;
  const space = line.search(/\s/);
  if (space < 0) return <span className="text-primary">{line}</span>;
  return (
    <>
      <span className="text-primary">{line.slice(0, space)}</span>
      <span>{line.slice(space)}</span>
    </>
  );
}

export function AutoexecPreviewDialog({ open, onOpenChange, result, cfgPath, onConfirm, writing }: AutoexecPreviewDialogProps) {
  const { t } = useTranslation("autoexecPreview");
  const counts = previewCounts(result);
  const destination = autoexecDestination(cfgPath);
  let number = 0;

  const copy = async () => {
    try {
      await shell.copyText(result.lines.join("\n"));
      notify.success(t("copied"));
    } catch (e) {
      notify.error(String(e));
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("title")}
      description={t("lines", { n: result.lines.length })}
      closeLabel={t("close")}
      footer={
        <div className="flex flex-wrap items-center gap-3">
          <p className="min-w-0 flex-1 text-xs text-muted-foreground">{t("footer")}</p>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {t("cancel")}
          </Button>
          <Button variant="primary" onClick={onConfirm} disabled={writing || !cfgPath}>
            {writing ? <Loader2 className="h-4 w-4 animate-spin" /> : <Save className="h-4 w-4" />}
            {writing ? t("writing") : t("write")}
          </Button>
        </div>
      }
    >
      <div className="grid grid-cols-3 gap-2" data-testid="preview-counters">
        {[
          ["MVP active", counts.mvpActive, "text-success"],
          ["Beta active", counts.betaActive, "text-accent"],
          ["Skipped", counts.skipped, "text-muted-foreground"],
        ].map(([label, value, tone]) => (
          <div key={label as string} className="rounded-md border bg-background/40 px-3 py-2">
            <div className={cn("text-xl font-semibold tabular-nums", tone as string)}>{value}</div>
            <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{label}</div>
          </div>
        ))}
      </div>

      <div className="mt-3 rounded-md border bg-background/40 px-3 py-2">
        <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{t("destination")}</div>
        <div className="selectable break-all font-mono text-xs" data-testid="preview-destination">
          {destination ?? t("noDestination")}
        </div>
      </div>

      {result.warnings.length > 0 && (
        <div className="mt-3 rounded-md border border-accent/40 bg-accent/10 px-3 py-2 text-xs">
          <div className="font-semibold">{t("beta")}</div>
          <div className="font-mono">{result.warnings.map((w) => w.command).join(", ")}</div>
        </div>
      )}
      {result.skipped.length > 0 && (
        <div className="mt-3 rounded-md border px-3 py-2 text-xs">
          <div className="font-semibold">{t("skipped")}</div>
          <div className="text-muted-foreground">
            {result.skipped.map((s) => (s.reason ? `${s.command} - ${s.reason}` : s.command)).join("; ")}
          </div>
        </div>
      )}

      <div className="mt-3 flex items-center justify-end">
        <Button size="sm" variant="ghost" onClick={() => void copy()}>
          <Copy className="h-3.5 w-3.5" />
          {t("copy")}
        </Button>
      </div>
      <ol className="selectable mt-1 overflow-x-auto rounded-md border bg-background/60 p-2 font-mono text-[12px] leading-5" data-testid="preview-lines">
        {result.lines.map((line, i) => {
          const blank = line.trim() === "";
          if (!blank) number++;
          return (
            <li key={i} className="flex gap-3 whitespace-pre" data-line={line}>
              <span className="w-7 shrink-0 select-none text-right text-muted-foreground/70" aria-hidden="true">
                {blank ? "" : number}
              </span>
              <span className="min-w-0">
                <PreviewLine line={line} />
              </span>
            </li>
          );
        })}
      </ol>
    </Dialog>
  );
}
