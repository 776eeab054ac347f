import { LayoutDashboard } from "lucide-react";
import { useGameDetection } from "../../hooks/useGameDetection";
import { PagePlaceholder } from "../PagePlaceholder";

export default function DashboardPage() {
  useGameDetection();
  return <PagePlaceholder title="Обзор" subtitle="Быстрый статус CS2, железа и основных игровых параметров." icon={LayoutDashboard} />;
}
