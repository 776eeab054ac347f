import { create } from "zustand";
import { api } from "../lib/client";
import {
  BUILT_IN_PLAYERS, mergeFetched, PRO_CACHE_KEY, playerPageUrl, playerSlug, readProCache, shownPlayers, writeProCache,
  type ProPlayer,
} from "../lib/proPlayers";
import { PRO_SETTINGS_HOST, PRO_SITE_NAME } from "../lib/proSite";

export interface RefreshProgress {
  running: boolean;
  /** Name of the player being fetched; null before the first and after the last. */
  current: string | null;
  done: number;
  total: number;
  failed: number;
  finished: boolean;
}

interface ProPlayersState {
  /** Refreshed records by player id, as kept in the local cache. */
  cached: Record<string, ProPlayer>;
  players: ProPlayer[];
  progress: RefreshProgress;
  /** Fetches every built-in player in turn; resolves with the counts. Ignored while running. */
  refreshAll: () => Promise<{ ok: number; failed: number } | null>;
}

function loadCache(): Record<string, ProPlayer> {
  try {
    return readProCache(localStorage.getItem(PRO_CACHE_KEY));
  } catch {
    return {};
  }
}

function saveCache(cached: Record<string, ProPlayer>) {
  try {
    localStorage.setItem(PRO_CACHE_KEY, writeProCache(cached, new Date()));
  } catch {
    // A full or unavailable storage only costs the cache.
  }
}

const initial = loadCache();
const idle: RefreshProgress = { running: false, current: null, done: 0, total: BUILT_IN_PLAYERS.length, failed: 0, finished: false };

export const useProPlayersStore = create<ProPlayersState>()((set, get) => ({
  cached: initial,
  players: shownPlayers(BUILT_IN_PLAYERS, initial),
  progress: idle,
  refreshAll: async () => {
    if (get().progress.running) return null;
    const total = BUILT_IN_PLAYERS.length;
    let ok = 0;
    let failed = 0;
    set({ progress: { ...idle, running: true, total } });
    for (const [i, builtIn] of BUILT_IN_PLAYERS.entries()) {
      const card = get().players.find((p) => p.id === builtIn.id) ?? builtIn;
      set((s) => ({ progress: { ...s.progress, current: builtIn.name } }));
      try {
        const answer = await api.fetchProSettingsPlayer(playerPageUrl(PRO_SETTINGS_HOST, playerSlug(builtIn.id)));
        const merged = mergeFetched(card, answer, PRO_SITE_NAME, new Date());
        const cached = { ...get().cached, [builtIn.id]: merged };
        set({ cached, players: shownPlayers(BUILT_IN_PLAYERS, cached) });
        saveCache(cached);
        ok += 1;
      } catch {
        failed += 1;
      }
      set((s) => ({ progress: { ...s.progress, done: i + 1, failed } }));
    }
    saveCache(get().cached);
    set((s) => ({ progress: { ...s.progress, running: false, current: null, finished: true } }));
    return { ok, failed };
  },
}));
