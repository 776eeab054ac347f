import { Cpu } from "lucide-react";
import { PagePlaceholder } from "../PagePlaceholder";

export default function HardwarePage() {
  return <PagePlaceholder title="Железо" icon={Cpu} />;
}
