import { SlidersHorizontal } from "lucide-react";
import { useGameDetection } from "../../hooks/useGameDetection";
import { PagePlaceholder } from "../PagePlaceholder";

export default function ConstructorPage() {
  useGameDetection();
  return <PagePlaceholder title="Конструктор" icon={SlidersHorizontal} />;
}
