import { Keyboard } from "lucide-react";
import { useGameDetection } from "../../hooks/useGameDetection";
import { PagePlaceholder } from "../PagePlaceholder";

export default function BindsPage() {
  useGameDetection();
  return <PagePlaceholder title="Бинды" icon={Keyboard} />;
}
