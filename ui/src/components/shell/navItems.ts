import { Activity, Cpu, Gauge, Keyboard, LayoutDashboard, Settings, SlidersHorizontal, Trophy, type LucideIcon } from "lucide-react";

export interface NavItem {
  path: string;
  labelKey: string;
  badge: "MVP" | "Beta";
  icon: LucideIcon;
}

export const NAV_ITEMS: NavItem[] = [
  { path: "/", labelKey: "nav.dashboard", badge: "MVP", icon: LayoutDashboard },
  { path: "/constructor", labelKey: "nav.constructor", badge: "MVP", icon: SlidersHorizontal },
  { path: "/binds", labelKey: "nav.binds", badge: "MVP", icon: Keyboard },
  { path: "/pros", labelKey: "nav.pros", badge: "Beta", icon: Trophy },
  { path: "/analyzer", labelKey: "nav.analyzer", badge: "Beta", icon: Activity },
  { path: "/hardware", labelKey: "nav.hardware", badge: "Beta", icon: Cpu },
  { path: "/optimizer", labelKey: "nav.optimizer", badge: "Beta", icon: Gauge },
  { path: "/settings", labelKey: "nav.settings", badge: "MVP", icon: Settings },
];
