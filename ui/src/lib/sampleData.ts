// Answers for an ordinary browser without the back end (development and demos only).
// Fixed records and empty lists; nothing here is the product's behaviour.
import { CommandError } from "./errors";
import type {
  Cs2Config, Cs2Detection, OptimizationStatus, RealtimeStats, SystemInfo, TweakResult,
} from "./types";

const STEAM = "C:\\Program Files (x86)\\Steam";
const GAME = `${STEAM}\\steamapps\\common\\Counter-Strike Global Offensive`;
const USERDATA = `${STEAM}\\userdata\\123456789\\730\\local\\cfg`;

const detection: Cs2Detection = {
  found: true,
  install_path: GAME,
  cfg_path: `${GAME}\\game\\csgo\\cfg`,
  userdata_cfg_path: USERDATA,
  steam_id: "123456789",
  steam_profiles: [{ steam_id: "123456789", userdata_cfg_path: USERDATA, last_modified_unix: 1735689600 }],
};

const raw: Record<string, string> = {
  sensitivity: "1.25",
  zoom_sensitivity_ratio_mouse: "1",
  cl_crosshairstyle: "4",
  cl_crosshairsize: "2",
  cl_crosshairgap: "-2",
  cl_crosshairthickness: "1",
  cl_crosshairdot: "0",
  cl_crosshaircolor: "1",
  cl_crosshairalpha: "255",
  viewmodel_fov: "68",
  fps_max: "400",
  "setting.defaultres": "1920",
  "setting.defaultresheight": "1080",
  "setting.refreshrate_numerator": "144",
  bind_w: "+forward",
  bind_mouse1: "+attack",
};

const config: Cs2Config = {
  crosshair: {
    style: "4", size: "2", gap: "-2", thickness: "1", dot: "0", color: "1", alpha: "255",
    outline: null, outline_thickness: null, t_style: null, use_alpha: null, share_code: null,
  },
  binds: { w: "+forward", mouse1: "+attack" },
  video: {
    resolution_width: "1920", resolution_height: "1080", refresh_rate: "144", display_mode: null,
    aspect_ratio_mode: null, vsync: null, shader_quality: null, texture_filter_quality: null,
    msaa_samples: null, cmaa_enable: null, shadow_quality: null, texture_detail: null, particle_detail: null,
    ao_detail: null, fsr_detail: null, low_latency: null, cpu_level: null, gpu_level: null,
    gpu_mem_level: null, high_dpi: null, no_window_border: null,
  },
  hud: { color: null, scale: null, safezone_x: null, safezone_y: null, radar_scale: null, radar_rotate: null },
  raw,
};

const systemInfo: SystemInfo = {
  cpu: { brand: "AMD Ryzen 7 7800X3D 8-Core Processor", cores: 8, logical_processors: 16, frequency_mhz: 4200 },
  gpus: [{ model: "NVIDIA GeForce RTX 4070", vram_mb: 12282, driver_version: "32.0.15.6094" }],
  ram: { total_mb: 32768, available_mb: 17408 },
  os: { name: "Windows", version: "11 (22631)", arch: "x86_64", kernel: null },
};

const stats = (): RealtimeStats => ({
  cpu_usage_percent: 23.5, cpu_freq_mhz: 4650, cpu_temp_celsius: null, ram_used_mb: 15360,
  ram_total_mb: 32768, ram_usage_percent: 46.9, gpu_usage_percent: 61, gpu_temp_celsius: 58,
  gpu_vram_used_mb: 3120, gpu_vram_total_mb: 12282, disk_read_mbps: 1.2, disk_write_mbps: 0.4,
  nvme_temp_celsius: 41, pagefile_used_mb: 512, pagefile_total_mb: 4096, timestamp_ms: Date.now(),
});

const status: OptimizationStatus = {
  high_performance_power_plan: true, game_bar_disabled: false, game_mode_enabled: true,
  hardware_accelerated_gpu_scheduling: true, cs2_high_priority: false, nagle_algorithm_disabled: false,
  superfetch_disabled: false, cpu_parking_disabled: false, nvidia_performance_mode: false,
  fullscreen_optimizations_disabled: false, timer_resolution_optimized: false,
  mouse_acceleration_disabled: true, mpo_disabled: false, steam_recording_disabled: false,
};

const tweakNames: Record<string, string> = {
  set_high_performance_power_plan: "High Performance Power Plan",
  disable_game_bar: "Disable Game Bar",
  enable_game_mode: "Enable Game Mode",
  disable_hags: "Disable HAGS",
  set_cs2_high_priority: "CS2 High Priority",
  disable_nagle_algorithm: "Disable Nagle Algorithm",
  disable_superfetch: "Disable SysMain (Superfetch)",
  disable_cpu_parking: "Disable CPU Parking",
  set_nvidia_performance_mode: "NVIDIA Performance Mode",
  disable_fullscreen_optimizations: "Disable Fullscreen Optimizations",
  set_timer_resolution: "Timer Resolution",
  disable_mouse_acceleration: "Disable Mouse Acceleration",
  disable_mpo: "Disable MPO",
  disable_steam_recording: "Disable Steam Recording",
  clear_shader_cache: "Clear Shader Cache",
  restore_last_optimizer_backup: "Optimizer Rollback",
};
const tweak = (name: string): TweakResult => ({ name, success: true, message: "Sample mode: nothing changed" });

let launchOptions: string | null = "-novid +exec autoexec";

export function sampleAnswer(command: string, args: Record<string, unknown>): unknown {
  if (command in tweakNames) return tweak(tweakNames[command]);
  switch (command) {
    case "get_system_info": return systemInfo;
    case "detect_cs2": return detection;
    case "read_current_config": return config;
    case "list_backups":
      return [{
        filename: "autoexec_1735689600.cfg",
        path: "C:\\Users\\player\\AppData\\Roaming\\Korvane\\backups\\autoexec_1735689600.cfg",
        size_bytes: 2150,
        created_at: "1735689600",
      }];
    case "write_autoexec": return `${String(args.cfgPath)}\\autoexec.cfg`;
    case "write_video_config": return `${String(args.userdataCfgPath)}\\cs2_video.txt`;
    case "restore_backup": return null;
    case "get_realtime_stats": return stats();
    case "analyze_bottleneck":
      return { bottleneck: "balanced", severity: 0, title: "Система сбалансирована", description: "", recommendations: [], cs2_settings: [] };
    case "get_top_processes": return [];
    case "start_recording": return "sample";
    case "stop_recording": throw new CommandError("No active recording");
    case "is_recording": return false;
    case "record_frame": return false;
    case "list_sessions": return [];
    case "load_session": throw new CommandError("Sample mode: no sessions");
    case "delete_session": return null;
    case "deep_analyze":
      return { health_score: 100, critical_count: 0, warning_count: 0, info_count: 0, summary: "", issues: [] };
    case "get_optimization_status": return status;
    case "get_last_optimizer_backup": return null;
    case "apply_all_optimizations": return [];
    case "analyze_hardware":
    case "recommend_video_settings":
    case "fetch_prosettings_player":
      throw new CommandError("Sample mode: not available outside the application");
    case "check_steam_cloud_sync": return false;
    case "get_cs2_launch_options": return launchOptions;
    case "set_cs2_launch_options":
      launchOptions = String(args.options);
      return null;
    case "start_cs2_watcher":
    case "stop_cs2_watcher":
      return null;
    default:
      throw new CommandError(`Command ${command} not found`);
  }
}
