import { create } from "zustand";
import { persist } from "zustand/middleware";
import { DEFAULT_GAME_SETTINGS, GROUP_NAMES, gameSettingsFromRaw, type GameSettings, type GroupName } from "../lib/gameSettings";
import { mergeOverDefaults } from "../lib/persist";

interface GameSettingsState extends GameSettings {
  setField: <G extends GroupName>(group: G, field: keyof GameSettings[G] & string, value: unknown) => void;
  loadFromRaw: (raw: Record<string, string>) => void;
  resetAll: () => void;
}

const defaults = () => structuredClone(DEFAULT_GAME_SETTINGS);

export const useGameSettingsStore = create<GameSettingsState>()(
  persist(
    (set) => ({
      ...defaults(),
      setField: (group, field, value) =>
        set((s) => ({ [group]: { ...s[group], [field]: value } }) as Partial<GameSettingsState>),
      loadFromRaw: (raw) => set(gameSettingsFromRaw(raw)),
      resetAll: () => set(defaults()),
    }),
    {
      name: "game-settings-storage-v3",
      partialize: (s) => Object.fromEntries(GROUP_NAMES.map((g) => [g, s[g]])) as GameSettings,
      merge: (saved, current) => mergeOverDefaults(current, saved, GROUP_NAMES),
    },
  ),
);
