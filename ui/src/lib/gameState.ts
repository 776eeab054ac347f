import type { Cs2Config, Cs2Detection, HardwareAnalysis, SystemInfo } from "./types";

// Shared by every page, kept for the run, never persisted.
export interface GameState {
  systemInfo: SystemInfo | null;
  systemLoading: boolean;
  systemError: string | null;

  detection: Cs2Detection | null;
  config: Cs2Config | null;
  gameLoading: boolean;
  gameError: string | null;

  hardware: HardwareAnalysis | null;
  hardwareLoading: boolean;
  hardwareError: string | null;
}

export const initialGameState: GameState = {
  systemInfo: null,
  systemLoading: false,
  systemError: null,
  detection: null,
  config: null,
  gameLoading: false,
  gameError: null,
  hardware: null,
  hardwareLoading: false,
  hardwareError: null,
};
