import { create } from "zustand";
import { persist } from "zustand/middleware";
import { DEFAULT_CROSSHAIR, type CrosshairParams } from "../lib/crosshair";
import { mergeOverDefaults } from "../lib/persist";

export interface CrosshairFavourite {
  id: string;
  name: string;
  params: CrosshairParams;
  createdAt: string;
}

const MAX_FAVOURITES = 20;

interface CrosshairState {
  params: CrosshairParams;
  background: number;
  favourites: CrosshairFavourite[];
  setParam: <K extends keyof CrosshairParams>(key: K, value: CrosshairParams[K]) => void;
  setParams: (params: CrosshairParams) => void;
  setBackground: (index: number) => void;
  addFavourite: (name: string) => void;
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
      addFavourite: (name) =>
        set((s) => {
          const trimmed = name.trim();
          const favourite: CrosshairFavourite = {
            id: `custom-${Date.now()}`,
            name: trimmed || `Прицел ${s.favourites.length + 1}`,
            params: { ...s.params },
            createdAt: new Date().toISOString(),
          };
          return { favourites: [favourite, ...s.favourites].slice(0, MAX_FAVOURITES) };
        }),
      removeFavourite: (id) => set((s) => ({ favourites: s.favourites.filter((f) => f.id !== id) })),
    }),
    {
      name: "crosshair-storage",
      partialize: (s) => ({ params: s.params, background: s.background, favourites: s.favourites }),
      merge: (saved, current) => mergeOverDefaults(current, saved, ["params"]),
    },
  ),
);
