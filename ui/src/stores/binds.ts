import { create } from "zustand";
import { persist } from "zustand/middleware";
import { bindConflicts, DEFAULT_BINDS, mergeBinds, normalizeBinds, type BindConflict, type BindMap } from "../lib/binds";
import { mergeOverDefaults } from "../lib/persist";

interface BindsState {
  binds: BindMap;
  setBind: (key: string, command: string) => void;
  removeBind: (key: string) => void;
  mergeBinds: (incoming: BindMap) => void;
  replaceBinds: (map: BindMap) => void;
  resetBinds: () => void;
  conflicts: () => BindConflict[];
}

export const useBindsStore = create<BindsState>()(
  persist(
    (set, get) => ({
      binds: { ...DEFAULT_BINDS },
      setBind: (key, command) => set((s) => ({ binds: { ...s.binds, [key.toUpperCase()]: command } })),
      removeBind: (key) =>
        set((s) => {
          const next = { ...s.binds };
          delete next[key.toUpperCase()];
          return { binds: next };
        }),
      mergeBinds: (incoming) => set((s) => ({ binds: mergeBinds(s.binds, incoming) })),
      replaceBinds: (map) => set({ binds: normalizeBinds(map) }),
      resetBinds: () => set({ binds: { ...DEFAULT_BINDS } }),
      conflicts: () => bindConflicts(get().binds),
    }),
    {
      name: "binds-storage",
      partialize: (s) => ({ binds: s.binds }),
      merge: (saved, current) => mergeOverDefaults(current, saved),
    },
  ),
);
