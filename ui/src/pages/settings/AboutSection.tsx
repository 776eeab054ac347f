import { Info } from "lucide-react";
import { useEffect } from "react";
import { Section } from "../../components/ui/Section";
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import type { SystemInfo } from "../../lib/types";
import { useGameStore } from "../../stores/game";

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

  useEffect(() => {
    if (systemInfo || systemLoading) return;
    useGameStore.setState({ systemLoading: true, systemError: null });
    api.getSystemInfo().then(
      (info) => useGameStore.setState({ systemInfo: info, systemLoading: false }),
      (e) => useGameStore.setState({ systemError: errorText(e), systemLoading: false }),
    );
  }, [systemInfo, systemLoading]);

  return (
    <Section icon={<Info className="h-4 w-4" />} title="О программе">
      <dl className="grid max-w-sm grid-cols-[120px_1fr] gap-y-2 text-sm">
        <dt className="text-muted-foreground">Версия</dt>
        <dd className="font-mono">pre-alpha-0.0.1</dd>
        <dt className="text-muted-foreground">Платформа</dt>
        <dd data-testid="about-platform">{systemInfo ? platformLine(systemInfo.os) : "—"}</dd>
      </dl>
    </Section>
  );
}
