import { NavLink } from "react-router-dom";
import { useTranslation } from "react-i18next";
import { APP_VERSION } from "../../lib/version";
import { Badge } from "../ui/Badge";
import { cn } from "../ui/cn";
import { BrandMark } from "./BrandMark";
import { NAV_ITEMS } from "./navItems";
import { dragRegionProps } from "./drag";

export function Sidebar() {
  const { t } = useTranslation();
  return (
    <aside className="relative z-10 flex w-[68px] shrink-0 flex-col border-r bg-card/70 backdrop-blur lg:w-60">
      <div {...dragRegionProps} className="flex h-16 items-center gap-3 px-4 lg:px-5" data-window-drag>
        <BrandMark />
        <div className="hidden min-w-0 lg:block">
          <div className="text-[17px] font-bold leading-5 tracking-tight">Halvex</div>
          <div className="text-[10px] font-medium uppercase tracking-[0.22em] text-primary/80">Precision Control</div>
        </div>
      </div>

      <nav className="mt-2 flex flex-1 flex-col gap-1 px-3" aria-label="Main">
        {NAV_ITEMS.map((item) => {
          const Icon = item.icon;
          return (
            <NavLink
              key={item.path}
              to={item.path}
              end
              title={t(item.labelKey)}
              className={({ isActive }) =>
                cn(
                  "group relative flex h-10 items-center gap-3 rounded-md px-2.5 text-sm font-medium transition-colors",
                  "justify-center lg:justify-start",
                  isActive
                    ? "bg-primary/[0.12] text-foreground shadow-[inset_0_0_0_1px_hsl(var(--primary)/0.3)]"
                    : "text-muted-foreground hover:bg-secondary/70 hover:text-foreground",
                )
              }
            >
              {({ isActive }) => (
                <>
                  {isActive && <span className="absolute -left-3 top-2 h-6 w-[3px] rounded-r bg-primary" />}
                  <Icon className={cn("h-[18px] w-[18px] shrink-0", isActive ? "text-primary" : "")} strokeWidth={1.9} />
                  <span className="hidden flex-1 truncate lg:block">{t(item.labelKey)}</span>
                  <Badge tone={item.badge === "MVP" ? "primary" : "accent"} className="hidden lg:inline-flex">
                    {item.badge}
                  </Badge>
                </>
              )}
            </NavLink>
          );
        })}
      </nav>

      <div className="border-t px-4 py-3 text-center lg:px-5 lg:text-left">
        <div className="hidden text-xs font-semibold text-foreground/80 lg:block">Halvex</div>
        <div className="font-mono text-[11px] text-muted-foreground">v{APP_VERSION}</div>
      </div>
    </aside>
  );
}
