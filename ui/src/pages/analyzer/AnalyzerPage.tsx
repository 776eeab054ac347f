import { Activity } from "lucide-react";
import { PagePlaceholder } from "../PagePlaceholder";

export default function AnalyzerPage() {
  return <PagePlaceholder title="Анализатор системы" subtitle="Мониторинг производительности CS2 в реальном времени" icon={Activity} />;
}
