// Shapes of the back end's command results (snake_case keys, optional fields as null).

export interface SteamProfile {
  steam_id: string;
  userdata_cfg_path: string;
  last_modified_unix: number | null;
}

export interface Cs2Detection {
  found: boolean;
  install_path: string | null;
  cfg_path: string | null;
  userdata_cfg_path: string | null;
  steam_id: string | null;
  steam_profiles: SteamProfile[];
}

export interface CrosshairSettings {
  style: string | null;
  size: string | null;
  gap: string | null;
  thickness: string | null;
  dot: string | null;
  color: string | null;
  alpha: string | null;
  outline: string | null;
  outline_thickness: string | null;
  t_style: string | null;
  use_alpha: string | null;
  share_code: string | null;
}

export type VideoSettings = Record<
  | "resolution_width" | "resolution_height" | "refresh_rate" | "display_mode" | "aspect_ratio_mode"
  | "vsync" | "shader_quality" | "texture_filter_quality" | "msaa_samples" | "cmaa_enable"
  | "shadow_quality" | "texture_detail" | "particle_detail" | "ao_detail" | "fsr_detail"
  | "low_latency" | "cpu_level" | "gpu_level" | "gpu_mem_level" | "high_dpi" | "no_window_border",
  string | null
>;

export type HudSettings = Record<
  "color" | "scale" | "safezone_x" | "safezone_y" | "radar_scale" | "radar_rotate",
  string | null
>;

export interface Cs2Config {
  crosshair: CrosshairSettings;
  binds: Record<string, string>;
  video: VideoSettings;
  hud: HudSettings;
  raw: Record<string, string>;
}

export interface AutoexecBackup {
  filename: string;
  path: string;
  size_bytes: number;
  /** Decimal seconds since the epoch, or "unknown". */
  created_at: string;
  /** The file's first lines, shown before it replaces the current autoexec.cfg. */
  preview?: string;
}

export interface VideoConfigInput {
  resolution_width?: number | null;
  resolution_height?: number | null;
  refresh_rate?: number | null;
  display_mode?: number | null;
  aspect_ratio_mode?: number | null;
  vsync?: number | null;
  shader_quality?: number | null;
  texture_filter_quality?: number | null;
  msaa_samples?: number | null;
  cmaa_enable?: boolean | null;
  shadow_quality?: number | null;
  texture_detail?: number | null;
  particle_detail?: number | null;
  ao_detail?: number | null;
  fsr_detail?: number | null;
  low_latency?: number | null;
  cpu_level?: number | null;
  gpu_level?: number | null;
  gpu_mem_level?: number | null;
  high_dpi?: boolean | null;
}

export interface SystemInfo {
  cpu: { brand: string; cores: number; logical_processors: number; frequency_mhz: number };
  gpus: { model: string; vram_mb: number | null; driver_version: string | null }[];
  ram: { total_mb: number; available_mb: number };
  /** windows_settings: whether the machine has Windows settings the optimizer may change (false on other systems).
   *  kernel: the kernel release where the system is not Windows, else null. */
  os: { name: string; version: string; arch: string; kernel: string | null; windows_settings?: boolean };
}

export interface RealtimeStats {
  cpu_usage_percent: number;
  cpu_freq_mhz: number;
  cpu_temp_celsius: number | null;
  ram_used_mb: number;
  ram_total_mb: number;
  ram_usage_percent: number;
  gpu_usage_percent: number | null;
  gpu_temp_celsius: number | null;
  gpu_vram_used_mb: number | null;
  gpu_vram_total_mb: number | null;
  disk_read_mbps: number;
  disk_write_mbps: number;
  nvme_temp_celsius: number | null;
  pagefile_used_mb: number;
  pagefile_total_mb: number;
  timestamp_ms: number;
}

export interface ProcessInfo {
  pid: number;
  name: string;
  cpu_pct: number;
  ram_mb: number;
  is_known_interferer: boolean;
  interferer_reason: string | null;
}

export interface Cs2SettingHint {
  cvar: string;
  current_hint: string;
  recommended_value: string;
  reason: string;
}

export interface BottleneckAnalysis {
  bottleneck: "cpu" | "gpu" | "ram" | "vram" | "thermal_cpu" | "thermal_gpu" | "balanced";
  severity: number;
  title: string;
  description: string;
  recommendations: string[];
  cs2_settings: Cs2SettingHint[];
}

export interface AnalysisIssue {
  severity: "critical" | "warning" | "info";
  category: string;
  title: string;
  description: string;
  fixes: string[];
}

export interface DeepAnalysis {
  health_score: number;
  critical_count: number;
  warning_count: number;
  info_count: number;
  summary: string;
  issues: AnalysisIssue[];
}

export type StutterCause =
  | "none" | "cpu_spike" | "gpu_stall" | "ssd_io_stall" | "pagefile_hit" | "nvme_thermal"
  | "thermal_cpu" | "thermal_gpu" | "vram_pressure" | "starter" | "os_background" | "os_jitter";

export interface SessionFrame {
  timestamp_ms: number;
  elapsed_ms: number;
  frame_time_ms: number;
  cpu_pct: number;
  gpu_pct: number | null;
  ram_pct: number;
  ram_used_mb: number;
  gpu_vram_used_mb: number | null;
  cpu_temp: number | null;
  gpu_temp: number | null;
  disk_read_mbps: number;
  disk_write_mbps: number;
  nvme_temp: number | null;
  pagefile_mb: number;
  is_stutter: boolean;
  stutter_cause: StutterCause;
  stutter_reason: string | null;
}

export interface SessionInfo {
  id: string;
  started_at: number;
  ended_at: number | null;
  duration_ms: number;
  frame_count: number;
  stutter_count: number;
  micro_stutter_count: number;
  avg_cpu_pct: number;
  avg_gpu_pct: number;
  max_cpu_pct: number;
  max_gpu_pct: number;
  peak_ram_mb: number;
  avg_frame_ms: number;
  p99_frame_ms: number;
  jitter_ms: number;
  max_frame_ms: number;
  stutter_causes: Record<string, number>;
  peak_disk_read_mbps: number;
  avg_nvme_temp: number | null;
}

export interface SessionData {
  info: SessionInfo;
  frames: SessionFrame[];
}

/** A session as columns: one entry per frame in every column, no per-frame objects. */
export interface SessionColumns {
  elapsed_ms: number[];
  frame_time_ms: number[];
  cpu_pct: number[];
  gpu_pct: (number | null)[];
  disk_read_mbps: number[];
}

/** A stutter frame whole, with its position among the frames (from 0). */
export interface SessionStutter extends SessionFrame {
  index: number;
}

/** `load_session` with form "columns": the frames as columns and the stutter frames in order. */
export interface SessionColumnsData {
  info: SessionInfo;
  columns: SessionColumns;
  stutters: SessionStutter[];
}

export interface TweakResult {
  name: string;
  success: boolean;
  message: string;
}

export interface OptimizerBackupInfo {
  filename: string;
  path: string;
  label: string;
  created_at_unix: number;
}

export interface OptimizationStatus {
  high_performance_power_plan: boolean;
  game_bar_disabled: boolean;
  game_mode_enabled: boolean;
  hardware_accelerated_gpu_scheduling: boolean;
  cs2_high_priority: boolean;
  nagle_algorithm_disabled: boolean;
  superfetch_disabled: boolean;
  cpu_parking_disabled: boolean;
  nvidia_performance_mode: boolean;
  fullscreen_optimizations_disabled: boolean;
  timer_resolution_optimized: boolean;
  mouse_acceleration_disabled: boolean;
  mpo_disabled: boolean;
  steam_recording_disabled: boolean;
}

export interface CpuProfile {
  model: string;
  base_clock_mhz: number;
  current_max_clock_mhz: number;
  expected_boost_mhz: number;
  boost_deficit_mhz: number;
  cores: number;
  logical: number;
  architecture: string;
  recommended_ram_mhz: number;
  recommended_ram_gen: string;
  is_x3d: boolean;
  x3d_chiplet_layout: string;
  x3d_advice: string[];
}

export interface RamModule {
  slot: string;
  size_mb: number;
  speed_mhz: number;
  configured_mhz: number;
  mem_type: string;
  manufacturer: string;
  part_number: string;
  cas_latency_ns: number;
}

export interface RamAnalysis {
  modules: RamModule[];
  total_mb: number;
  channel_mode: string;
  running_mhz: number;
  xmp_rated_mhz: number;
  xmp_enabled: boolean;
  mem_type: string;
  fabric_ratio: string;
  access_latency_ns: number;
}

export interface StorageDevice {
  model: string;
  interface: string;
  size_gb: number;
  health: string;
  temp_celsius: number | null;
  is_system_drive: boolean;
}

export interface GpuProfile {
  model: string;
  vram_mb: number;
  driver_version: string;
  vram_tier: string;
  vram_ok_for_cs2: boolean;
}

export interface HardwareIssue {
  severity: "critical" | "warning" | "info" | "ok";
  component: string;
  title: string;
  description: string;
  fixes: string[];
}

export interface HardwareAnalysis {
  cpu: CpuProfile;
  ram: RamAnalysis;
  storage: StorageDevice[];
  gpu: GpuProfile | null;
  issues: HardwareIssue[];
  score: number;
  summary: string;
}

export interface VideoRecommendation {
  config: VideoConfigInput;
  preset_name: string;
  reasons: { setting: string; value: string; reason: string }[];
  warnings: string[];
}

/** The import record of a pro player's page; the Pro Players page reads its typed fields. */
export interface ProPlayerSettings {
  player_name: string;
  team: string;
  source_url: string;
  raw_fields: Record<string, string>;
  [field: string]: unknown;
}

export interface ConfigChangedPayload {
  file: string;
  kind: string;
}
