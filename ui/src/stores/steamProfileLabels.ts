import { create } from "zustand";
import { persist } from "zustand/middleware";
import { mergeOverDefaults } from "../lib/persist";
import { withProfileLabel } from "../lib/profileLabels";

interface ProfileLabelsState {
  labels: Record<string, string>;
  setLabel: (steamId: string, label: string) => void;
}

export const useSteamProfileLabelsStore = create<ProfileLabelsState>()(
  persist(
    (set) => ({
      labels: {},
      setLabel: (steamId, label) => set((s) => ({ labels: withProfileLabel(s.labels, steamId, label) })),
    }),
    {
      name: "steam-profile-labels-storage",
      partialize: (s) => ({ labels: s.labels }),
      merge: (saved, current) => mergeOverDefaults(current, saved),
    },
  ),
);
