import { create } from "zustand";
import { initialGameState, type GameState } from "../lib/gameState";

export { initialGameState, type GameState };

export const useGameStore = create<GameState>()(() => ({ ...initialGameState }));
