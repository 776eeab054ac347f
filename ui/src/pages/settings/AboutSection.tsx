import { Info } from "lucide-react";
import { Section } from "../../components/ui/Section";

export function AboutSection() {
  return (
    <Section icon={<Info className="h-4 w-4" />} title="О программе">
      <dl className="grid max-w-sm grid-cols-[120px_1fr] gap-y-2 text-sm">
        <dt className="text-muted-foreground">Версия</dt>
        <dd className="font-mono">pre-alpha-0.0.1</dd>
        <dt className="text-muted-foreground">Платформа</dt>
        <dd>Windows</dd>
      </dl>
    </Section>
  );
}
