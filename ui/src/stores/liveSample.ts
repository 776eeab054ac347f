import { create } from "zustand";
import { emptyHistory, pushSample, type LiveHistory } from "../lib/liveHistory";
import type { RealtimeStats } from "../lib/types";

// The Analyzer's latest sample and its last minute. Kept outside the page's state so a sample
// each second re-renders only the cards and bars that read it, not the whole page.
interface LiveSampleState {
  stats: RealtimeStats | null;
  history: LiveHistory;
  push: (s: RealtimeStats) => void;
  reset: () => void;
}

export const useLiveSampleStore = create<LiveSampleState>()((set) => ({
  stats: null,
  history: emptyHistory(),
  push: (s) => set((old) => ({ stats: s, history: pushSample(old.history, s) })),
  reset: () => set({ stats: null, history: emptyHistory() }),
}));
