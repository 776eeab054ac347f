import { Minus, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { setLanguage } from "../../i18n";
import { shell } from "../../lib/client";
import { dragRegionProps } from "./drag";

export function TopBar() {
  const { t, i18n } = useTranslation();
  const english = i18n.language === "en";
  return (
    <header
      {...dragRegionProps}
      data-window-drag
      className="relative z-10 flex h-11 shrink-0 items-center justify-end gap-1 border-b bg-card/40 pl-4 pr-1.5 backdrop-blur"
    >
      <div className="flex items-center gap-1" data-no-drag>
        <button
          type="button"
          onClick={() => setLanguage(english ? "ru" : "en")}
          title={t("common.language")}
          aria-label={t("common.language")}
          className="h-7 rounded-md border border-border px-2.5 font-mono text-[11px] font-semibold tracking-wider text-muted-foreground transition-colors hover:border-primary/50 hover:text-primary"
        >
          {english ? "RU" : "EN"}
        </button>
        {shell.hasWindowButtons() && (
          <>
            <div className="mx-1.5 h-5 w-px bg-border" />
            <button
              type="button"
              onClick={() => shell.minimizeWindow()}
              title={t("common.minimize")}
              aria-label={t("common.minimize")}
              className="flex h-8 w-10 items-center justify-center rounded-md text-muted-foreground transition-colors hover:bg-secondary hover:text-foreground"
            >
              <Minus className="h-4 w-4" />
            </button>
            <button
              type="button"
              onClick={() => shell.closeWindow()}
              title={t("common.close")}
              aria-label={t("common.close")}
              className="flex h-8 w-10 items-center justify-center rounded-md text-muted-foreground transition-colors hover:bg-red-600 hover:text-white"
            >
              <X className="h-4 w-4" />
            </button>
          </>
        )}
      </div>
    </header>
  );
}
