// The command client: one asynchronous function per back-end command, plus the shell
// facilities (events, open with the system, folder picker, window operations, clipboard).
import type { SteamRunningAnswer } from "./steamRunning";
import { Access, chooseTransport, type FolderPrompter, type Transport } from "./transport";
import type {
  AutoexecBackup, BottleneckAnalysis, ConfigChangedPayload, Cs2Config, Cs2Detection, DeepAnalysis,
  HardwareAnalysis, OptimizationStatus, OptimizerBackupInfo, ProcessInfo, ProPlayerSettings,
  RealtimeStats, SessionColumnsData, SessionData, SessionInfo, SystemInfo, TweakResult, VideoConfigInput, VideoRecommendation,
} from "./types";

let folderPrompter: FolderPrompter | null = null;
/** The serve mode's folder picker is a dialog of the page's own; the shell registers it. */
export function setFolderPrompter(prompter: FolderPrompter | null) {
  folderPrompter = prompter;
}

/** Lost when the page has no valid serve token; the shell then shows how to reopen the page. */
export const access = new Access();

// The condition is a build-time constant: a production bundle carries no sample records at all.
let transport: Transport = chooseTransport(
  window as never,
  () => folderPrompter,
  import.meta.env.DEV ? () => import("./sampleData") : null,
  access,
);

/** Replaces the transport (tests only). */
export function setTransportForTests(t: Transport) {
  transport = t;
}

export function transportKind() {
  return transport.kind;
}

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return transport.invoke(command, args) as Promise<T>;
}

const tweak = (command: string) => () => call<TweakResult>(command);

export const api = {
  getSystemInfo: () => call<SystemInfo>("get_system_info"),
  detectCs2: (overridePath?: string | null) =>
    call<Cs2Detection>("detect_cs2", { overridePath: overridePath ?? null }),
  readCurrentConfig: (cfgPath: string | null, userdataCfgPath: string | null) =>
    call<Cs2Config>("read_current_config", { cfgPath, userdataCfgPath }),
  listBackups: () => call<AutoexecBackup[]>("list_backups"),
  writeAutoexec: (cfgPath: string, lines: string[]) => call<string>("write_autoexec", { cfgPath, lines }),
  writeVideoConfig: (userdataCfgPath: string, config: VideoConfigInput) =>
    call<string>("write_video_config", { userdataCfgPath, config }),
  restoreBackup: (backupPath: string, cfgPath: string) => call<null>("restore_backup", { backupPath, cfgPath }),
  getRealtimeStats: () => call<RealtimeStats>("get_realtime_stats"),
  /** The live statistics pushed once a second, where the channel pushes; null where the caller polls. */
  watchRealtimeStats: (sample: (stats: RealtimeStats) => void, failed: (text: string) => void, closed: () => void) =>
    transport.live ? transport.live((s) => sample(s as RealtimeStats), failed, closed) : null,
  analyzeBottleneck: (stats: RealtimeStats) => call<BottleneckAnalysis>("analyze_bottleneck", { stats }),
  getTopProcesses: () => call<ProcessInfo[]>("get_top_processes"),
  startRecording: () => call<string>("start_recording"),
  stopRecording: () => call<SessionData>("stop_recording"),
  recordFrame: (stats: RealtimeStats) => call<boolean>("record_frame", { stats }),
  listSessions: () => call<SessionInfo[]>("list_sessions"),
  /**
   * Asks for the compact columns form (a long session's frames as a few number arrays); a back
   * end that predates it answers the full SessionData, which `sessionColumns` turns into the same.
   */
  loadSession: (sessionId: string) =>
    call<SessionColumnsData | SessionData>("load_session", { sessionId, form: "columns" }),
  isRecording: () => call<boolean>("is_recording"),
  deleteSession: (sessionId: string) => call<null>("delete_session", { sessionId }),
  deepAnalyze: (stats: RealtimeStats, processes: ProcessInfo[]) =>
    call<DeepAnalysis>("deep_analyze", { stats, processes }),
  getOptimizationStatus: () => call<OptimizationStatus>("get_optimization_status"),
  setHighPerformancePowerPlan: tweak("set_high_performance_power_plan"),
  disableGameBar: tweak("disable_game_bar"),
  enableGameMode: tweak("enable_game_mode"),
  disableHags: tweak("disable_hags"),
  setCs2HighPriority: tweak("set_cs2_high_priority"),
  disableNagleAlgorithm: tweak("disable_nagle_algorithm"),
  disableSuperfetch: tweak("disable_superfetch"),
  disableCpuParking: tweak("disable_cpu_parking"),
  setNvidiaPerformanceMode: tweak("set_nvidia_performance_mode"),
  disableFullscreenOptimizations: tweak("disable_fullscreen_optimizations"),
  setTimerResolution: tweak("set_timer_resolution"),
  disableMouseAcceleration: tweak("disable_mouse_acceleration"),
  disableMpo: tweak("disable_mpo"),
  disableSteamRecording: tweak("disable_steam_recording"),
  clearShaderCache: tweak("clear_shader_cache"),
  getLastOptimizerBackup: () => call<OptimizerBackupInfo | null>("get_last_optimizer_backup"),
  restoreLastOptimizerBackup: tweak("restore_last_optimizer_backup"),
  applyAllOptimizations: () => call<TweakResult[]>("apply_all_optimizations"),
  analyzeHardware: () => call<HardwareAnalysis>("analyze_hardware"),
  fetchProSettingsPlayer: (url: string) => call<ProPlayerSettings>("fetch_prosettings_player", { url }),
  checkSteamCloudSync: () => call<boolean>("check_steam_cloud_sync"),
  // Asked before saving launch options: Steam rewrites localconfig.vdf when it exits.
  checkSteamRunning: () => call<SteamRunningAnswer>("check_steam_running"),
  getCsLaunchOptions: (steamPath: string, steamId: string) =>
    call<string | null>("get_cs2_launch_options", { steamPath, steamId }),
  setCsLaunchOptions: (steamPath: string, steamId: string, options: string) =>
    call<null>("set_cs2_launch_options", { steamPath, steamId, options }),
  recommendVideoSettings: (analysis: HardwareAnalysis) =>
    call<VideoRecommendation>("recommend_video_settings", { analysis }),
  startCs2Watcher: (cfgPath: string, userdataCfgPath: string) =>
    call<null>("start_cs2_watcher", { cfgPath, userdataCfgPath }),
  stopCs2Watcher: () => call<null>("stop_cs2_watcher"),
};

export const CONFIG_CHANGED = "cs2://config-changed";

/** Subscribes to a back-end event; returns the unsubscribe function. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  return transport.listen(event, handler as (payload: unknown) => void);
}

export function onConfigChanged(handler: (payload: ConfigChangedPayload) => void) {
  return listen<ConfigChangedPayload>(CONFIG_CHANGED, handler);
}

export const shell = {
  openExternal: (url: string) => transport.openExternal(url),
  pickFolder: (title: string) => transport.pickFolder(title),
  minimizeWindow: () => transport.minimize(),
  closeWindow: () => transport.close(),
  startWindowDrag: () => transport.startDrag(),
  hasWindowButtons: () => transport.windowButtons,
  copyText: (text: string) => copyText(text),
};

async function copyText(text: string): Promise<void> {
  if (navigator.clipboard?.writeText) {
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch {
      // Some web views refuse the async clipboard outside a secure context; fall through.
    }
  }
  const area = document.createElement("textarea");
  area.value = text;
  area.setAttribute("readonly", "");
  area.style.position = "fixed";
  area.style.opacity = "0";
  document.body.appendChild(area);
  area.select();
  const ok = document.execCommand("copy");
  area.remove();
  if (!ok) throw new Error("Clipboard unavailable");
}
