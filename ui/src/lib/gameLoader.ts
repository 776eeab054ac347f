// Finding the game and keeping its configuration current: the start-up auto-load, the
// detection routine the pages share, the profile switch and the configuration watcher.
import { errorText } from "./errors";
import type { Cs2Config, Cs2Detection, SteamProfile } from "./types";
import type { GameState } from "./gameState";

export interface LoaderDeps {
  detectCs2(overridePath?: string | null): Promise<Cs2Detection>;
  readCurrentConfig(cfgPath: string | null, userdataCfgPath: string | null): Promise<Cs2Config>;
  startCs2Watcher(cfgPath: string, userdataCfgPath: string): Promise<unknown>;
  stopCs2Watcher(): Promise<unknown>;
  onConfigChanged(handler: () => void): () => void;
  getState(): GameState;
  setState(partial: Partial<GameState>): void;
  /** Resolves when the editor stores have reloaded their saved state (or gave up waiting). */
  waitForEditors(): Promise<void>;
  importIntoEditors(config: Cs2Config): void;
  sleep(ms: number): Promise<void>;
}

export const DETECTION_WAIT_MS = 250;

export function createGameLoader(d: LoaderDeps) {
  let autoLoadStarted = false;
  // Watcher calls run one after another: a page's stop on leaving and the next page's start
  // must reach the back end in that order, or the start could be undone by the stop.
  let watcherChain: Promise<unknown> = Promise.resolve();
  const watcherOp = (op: () => Promise<unknown>) => {
    const next = watcherChain.then(op).catch(() => undefined);
    watcherChain = next;
    return next;
  };
  const startWatcher = (det: Cs2Detection) => {
    const { cfg_path, userdata_cfg_path } = det;
    if (!cfg_path || !userdata_cfg_path) return Promise.resolve();
    return watcherOp(() => d.startCs2Watcher(cfg_path, userdata_cfg_path));
  };

  async function runDetection(overridePath: string | null, importEditors: boolean) {
    d.setState({ gameLoading: true, gameError: null });
    try {
      const detection = await d.detectCs2(overridePath);
      d.setState({ detection });
      if (detection.found) {
        const config = await d.readCurrentConfig(detection.cfg_path, detection.userdata_cfg_path);
        d.setState({ config });
        if (importEditors) {
          await d.waitForEditors();
          d.importIntoEditors(config);
        }
        await startWatcher(detection);
      }
    } catch (e) {
      d.setState({ gameError: errorText(e) });
    } finally {
      d.setState({ gameLoading: false });
    }
  }

  return {
    /** Once per run: waits while another detection runs, then detects and fills the editors. */
    async autoLoad() {
      if (autoLoadStarted) return;
      autoLoadStarted = true;
      while (d.getState().gameLoading) await d.sleep(DETECTION_WAIT_MS);
      await runDetection(null, true);
    },

    /** The pages' detection (also with a folder the user picked); the editors are left alone. */
    detect(overridePath?: string | null) {
      return runDetection(overridePath ?? null, false);
    },

    /** A page that shows game data mounts this; the returned function runs on unmount. */
    mountPage(): () => void {
      const s = d.getState();
      if (!s.detection && !s.gameLoading) void runDetection(null, false);
      // A previous page stopped the watcher when it unmounted; resume it for this one.
      else if (s.detection?.found) void startWatcher(s.detection);

      const unsubscribe = d.onConfigChanged(() => {
        const det = d.getState().detection;
        if (!det?.found) return;
        d.readCurrentConfig(det.cfg_path, det.userdata_cfg_path).then(
          (config) => d.setState({ config }),
          () => undefined,
        );
      });
      return () => {
        unsubscribe();
        void watcherOp(() => d.stopCs2Watcher());
      };
    },

    /** Switches to another Steam profile: new paths, configuration read again, watcher restarted. */
    async selectProfile(profile: SteamProfile) {
      const current = d.getState().detection;
      if (!current) return;
      const detection = { ...current, steam_id: profile.steam_id, userdata_cfg_path: profile.userdata_cfg_path };
      d.setState({ detection });
      try {
        const config = await d.readCurrentConfig(detection.cfg_path, detection.userdata_cfg_path);
        d.setState({ config });
      } catch (e) {
        d.setState({ gameError: errorText(e) });
      }
      await watcherOp(() => d.stopCs2Watcher());
      await startWatcher(detection);
    },
  };
}

export type GameLoader = ReturnType<typeof createGameLoader>;
