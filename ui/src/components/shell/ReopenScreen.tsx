import { KeyRound } from "lucide-react";
import { useTranslation } from "react-i18next";
import { BrandMark } from "./BrandMark";

/** Shown instead of the whole interface when the page cannot reach the back end. */
export function ReopenScreen() {
  const { t } = useTranslation();
  return (
    <main className="flex h-full items-center justify-center bg-background p-8" data-testid="reopen-screen">
      <div className="panel w-full max-w-xl bg-card p-7">
        <div className="flex items-center gap-3">
          <BrandMark size={32} />
          <h1 className="text-lg font-semibold">{t("reopen.title")}</h1>
        </div>
        <p className="mt-4 text-sm leading-6">{t("reopen.text")}</p>
        <div className="mt-4 flex gap-3 rounded-md border bg-background/60 p-3 text-sm leading-6">
          <KeyRound className="mt-1 h-4 w-4 shrink-0 text-primary" aria-hidden="true" />
          <p>{t("reopen.action")}</p>
        </div>
        <p className="mt-4 text-xs text-muted-foreground">{t("reopen.noSample")}</p>
      </div>
    </main>
  );
}
