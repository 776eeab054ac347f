import { Trophy } from "lucide-react";
import { PagePlaceholder } from "../PagePlaceholder";

export default function ProsPage() {
  return <PagePlaceholder title="Про-игроки" icon={Trophy} />;
}
