import type { LucideIcon } from "lucide-react";
import { PageHeader } from "../components/ui/Section";

// A page whose content comes later: its heading and an honest empty panel.
export function PagePlaceholder({ title, subtitle, icon: Icon }: { title: string; subtitle?: string; icon: LucideIcon }) {
  return (
    <div>
      <PageHeader title={title} subtitle={subtitle} />
      <div className="panel flex h-64 flex-col items-center justify-center gap-3 border-dashed text-muted-foreground">
        <div className="flex h-12 w-12 items-center justify-center rounded-full border border-primary/25 bg-primary/10 text-primary">
          <Icon className="h-5 w-5" />
        </div>
      </div>
    </div>
  );
}
