import { useEffect } from "react";
import { useGameStore } from "../stores/game";
import { gameLoader } from "../stores/loader";

/** The detection routine of the pages that show game data. */
export function useGameDetection() {
  useEffect(() => gameLoader.mountPage(), []);
  const detection = useGameStore((s) => s.detection);
  const loading = useGameStore((s) => s.gameLoading);
  const error = useGameStore((s) => s.gameError);
  return { detection, loading, error, detect: gameLoader.detect, selectProfile: gameLoader.selectProfile };
}
