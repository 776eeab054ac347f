import { Download, Sparkles } from "lucide-react";
import { useTranslation } from "react-i18next";
import { openDownload, useUpdateStore } from "../../stores/update";
import { Button } from "../ui/Button";

export function UpdateBanner() {
  const { t } = useTranslation();
  const info = useUpdateStore((s) => s.available);
  if (!info) return null;
  return (
    <div
      role="status"
      className="relative z-10 flex items-center gap-4 border-b border-primary/30 bg-gradient-to-r from-primary/15 via-primary/5 to-accent/10 px-6 py-3"
    >
      <div className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary/15 text-primary">
        <Sparkles className="h-4 w-4" />
      </div>
      <div className="min-w-0 flex-1">
        <div className="text-sm font-semibold">{t("update.title", { version: info.version })}</div>
        <div className="truncate text-xs text-muted-foreground">{info.notes || t("update.description")}</div>
      </div>
      <Button variant="primary" size="sm" onClick={() => openDownload(info)}>
        <Download className="h-3.5 w-3.5" />
        {t("common.download")}
      </Button>
    </div>
  );
}
