// The game loader wired to the real client and stores.
import { api, onConfigChanged } from "../lib/client";
import { crosshairFromConfig } from "../lib/crosshair";
import { createGameLoader } from "../lib/gameLoader";
import { waitForHydration, } from "../lib/persist";
import { useBindsStore } from "./binds";
import { useCrosshairStore } from "./crosshair";
import { useGameStore } from "./game";
import { useGameSettingsStore } from "./gameSettings";

export const gameLoader = createGameLoader({
  detectCs2: api.detectCs2,
  readCurrentConfig: api.readCurrentConfig,
  startCs2Watcher: api.startCs2Watcher,
  stopCs2Watcher: api.stopCs2Watcher,
  onConfigChanged: (handler) => onConfigChanged(() => handler()),
  getState: () => useGameStore.getState(),
  setState: (partial) => useGameStore.setState(partial),
  waitForEditors: async () => {
    await Promise.all([
      waitForHydration(useCrosshairStore),
      waitForHydration(useGameSettingsStore),
      waitForHydration(useBindsStore),
    ]);
  },
  importIntoEditors: (config) => {
    useCrosshairStore.getState().setParams(crosshairFromConfig(config));
    useGameSettingsStore.getState().loadFromRaw(config.raw ?? {});
    useBindsStore.getState().replaceBinds(config.binds ?? {});
  },
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
});
