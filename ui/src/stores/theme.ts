import { create } from "zustand";
import { persist } from "zustand/middleware";
import { mergeOverDefaults } from "../lib/persist";

export type Theme = "dark" | "light";

interface ThemeState {
  theme: Theme;
  setTheme: (theme: Theme) => void;
}

export const useThemeStore = create<ThemeState>()(
  persist(
    (set) => ({
      theme: "dark",
      setTheme: (theme) => set({ theme }),
    }),
    {
      name: "theme-storage",
      partialize: (s) => ({ theme: s.theme }),
      merge: (saved, current) => {
        const merged = mergeOverDefaults(current, saved);
        return merged.theme === "light" || merged.theme === "dark" ? merged : current;
      },
    },
  ),
);

/** The "light" class on the root element follows the store. */
export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement) {
  root.classList.toggle("light", theme === "light");
}
