import { Gauge } from "lucide-react";
import { PagePlaceholder } from "../PagePlaceholder";

export default function OptimizerPage() {
  return <PagePlaceholder title="Оптимизация системы" subtitle="Низкоуровневые твики Windows для минимальных фризов в CS2" icon={Gauge} />;
}
