import { create } from "zustand";
import { persist } from "zustand/middleware";
import { DEFAULT_CROSSHAIR, withFavourite, type CrosshairFavourite, type CrosshairParams } from "../lib/crosshair";
import { mergeOverDefaults } from "../lib/persist";

export type { CrosshairFavourite };

interface CrosshairState {
  params: CrosshairParams;
  background: number;
  favourites: CrosshairFavourite[];
  setParam: <K extends keyof CrosshairParams>(key: K, value: CrosshairParams[K]) => void;
  setParams: (params: CrosshairParams) => void;
  setBackground: (index: number) => void;
  /** `fallbackName` names a favourite saved with an empty name (default "Прицел {n}"). */
  addFavourite: (name: string, fallbackName?: (n: number) => string) => void;
  removeFavourite: (id: string) => void;
}

export const useCrosshairStore = create<CrosshairState>()(
  persist(
    (set) => ({
      params: { ...DEFAULT_CROSSHAIR },
      background: 0,
      favourites: [],
      setParam: (key, value) => set((s) => ({ params: { ...s.params, [key]: value } })),
      setParams: (params) => set({ params: { ...params } }),
      setBackground: (background) => set({ background }),
      addFavourite: (name, fallbackName) =>
        set((s) => ({ favourites: withFavourite(s.favourites, name, s.params, new Date(), fallbackName) })),
      removeFavourite: (id) => set((s) => ({ favourites: s.favourites.filter((f) => f.id !== id) })),
    }),
    {
      name: "crosshair-storage",
      partialize: (s) => ({ params: s.params, background: s.background, favourites: s.favourites }),
      merge: (saved, current) => mergeOverDefaults(current, saved, ["params"]),
    },
  ),
);
