// The machine description is fetched once per run into the game state. After a failure the
// next visit may ask again, but not sooner than RETRY_MS after it.
import { api } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { useGameStore } from "../../stores/game";

const RETRY_MS = 30_000;
let lastFailure = 0;

export async function ensureSystemInfo() {
  const s = useGameStore.getState();
  if (s.systemInfo || s.systemLoading) return;
  if (s.systemError && Date.now() - lastFailure < RETRY_MS) return;
  useGameStore.setState({ systemLoading: true });
  try {
    const info = await api.getSystemInfo();
    useGameStore.setState({ systemInfo: info, systemError: null });
  } catch (e) {
    lastFailure = Date.now();
    useGameStore.setState({ systemError: errorText(e) });
  } finally {
    useGameStore.setState({ systemLoading: false });
  }
}
