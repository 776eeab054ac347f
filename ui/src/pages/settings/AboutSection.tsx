import { Info } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { Section } from "../../components/ui/Section";
import { registerTexts } from "../../i18n";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import type { SystemInfo } from "../../lib/types";
import { useGameStore } from "../../stores/game";
import { texts } from "./texts";

registerTexts("settings", texts);

/** The platform line as the back end describes the machine: "Debian GNU/Linux 12 (bookworm) · 6.1.0 · x86_64". */
export function platformLine(os: SystemInfo["os"]): string {
  const parts = [os.version && os.version !== "Unknown" ? `${os.name} ${os.version}` : os.name];
  if (os.kernel) parts.push(os.kernel);
  parts.push(os.arch);
  return parts.join(" · ");
}

export function AboutSection() {
  const systemInfo = useGameStore((s) => s.systemInfo);
  const systemLoading = useGameStore((s) => s.systemLoading);
  const { t } = useTranslation("settings");

  useEffect(() => {
    if (systemInfo || systemLoading) return;
    useGameStore.setState({ systemLoading: true, systemError: null });
    api.getSystemInfo().then(
      (info) => useGameStore.setState({ systemInfo: info, systemLoading: false }),
      (e) => useGameStore.setState({ systemError: errorText(e), systemLoading: false }),
    );
  }, [systemInfo, systemLoading]);

  return (
    <Section icon={<Info className="h-4 w-4" />} title={t("about.title")}>
      <dl className="grid max-w-sm grid-cols-[120px_1fr] gap-y-2 text-sm">
        <dt className="text-muted-foreground">{t("about.version")}</dt>
        <dd className="font-mono">pre-alpha-0.0.1</dd>
        <dt className="text-muted-foreground">{t("about.platform")}</dt>
        <dd data-testid="about-platform">{systemInfo ? platformLine(systemInfo.os) : "—"}</dd>
      </dl>
    </Section>
  );
}
