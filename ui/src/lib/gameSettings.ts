// The Constructor's six groups of settings, their defaults and how each is read from the
// game's raw console variables.

export const DEFAULT_GAME_SETTINGS = {
  viewmodel: {
    fov: 68, offsetX: 2.5, offsetY: 0, offsetZ: -1.5, rightHand: true, bobLowerAmt: 21, bobAmtLat: 0.33,
    bobAmtVert: 0.14, bobCycle: 0.98, shiftLeftAmt: 1.5, shiftRightAmt: 0.75,
  },
  hud: {
    scale: 0.85, color: 0, backgroundAlpha: 0.5, healthAmmoStyle: 0, showBombUnderRadar: true, radarScale: 0.35,
    radarRotate: true, radarAlwaysCentered: false, radarIconScaleMin: 0.6, radarSquareWithScoreboard: true,
    showTargetId: true, showLoadout: true,
  },
  mouse: {
    sensitivity: 2, zoomSensitivity: 1, rawInput: true, mouseAccel: false, mPitch: 0.022, mYaw: 0.022,
    myDpi: 800, mousepadWidthCm: 45, mousepadHeightCm: 40,
  },
  sound: {
    menuMusicVolume: 0, mvpVolume: 0, roundEndVolume: 0, roundStartVolume: 0, tenSecondWarningVolume: 0,
    deathCameraVolume: 0, mixAhead: 0.05, muteLoseFocus: true, mapObjectiveVolume: 0,
  },
  video: {
    resWidth: 1920, resHeight: 1080, refreshRate: 144, displayMode: 1, aspectRatioMode: 1, vsync: 0,
    shaderQuality: 0, textureFilterQuality: 0, msaaSamples: 0, cmaaEnable: false, shadowQuality: 0,
    textureDetail: 0, particleDetail: 0, aoDetail: 0, fsrDetail: 0, lowLatency: 1, cpuLevel: 2, gpuLevel: 2,
    gpuMemLevel: 2, highDpi: false,
  },
  game: {
    fpsMax: 400, fpsMaxMenu: 30, rate: 786432, interpRatio: 1, autoWeaponSwitch: false, disableFreezecam: true,
    disableHints: true, teamIdOverheadMode: 2, teammateColorsShow: true, deathNoticesShowNumbers: true,
    showObserverCrosshair: 2, drawTracersFirstperson: true, playerVisibilityMode: 1, sniperDelayUnscope: false,
    sanitizePlayerNames: false,
  },
};

export type GameSettings = typeof DEFAULT_GAME_SETTINGS;
export type GroupName = keyof GameSettings;
export const GROUP_NAMES: GroupName[] = ["viewmodel", "hud", "mouse", "sound", "video", "game"];

type Raw = Record<string, string>;

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** A decimal number, or the default when absent or not a number. */
export function readNumber(text: string | undefined, fallback: number): number {
  if (text === undefined) return fallback;
  const trimmed = text.trim();
  if (trimmed === "") return fallback;
  if (!DECIMAL.test(trimmed)) return fallback;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : fallback;
}
const flag = (t: string | undefined, d: boolean) => (t === undefined ? d : t === "1" || t === "true");
const notZero = (t: string | undefined) => t !== "0";
const onlyOne = (t: string | undefined) => t === "1";

/** Rebuilds all six groups from the raw map; missing fields take their defaults. */
export function gameSettingsFromRaw(raw: Raw): GameSettings {
  const d = DEFAULT_GAME_SETTINGS;
  const n = (key: string, fallback: number) => readNumber(raw[key], fallback);
  const f = (key: string, fallback: boolean) => flag(raw[key], fallback);
  const accel = raw["m_mouseaccel2"];
  const fullscreen = raw["setting.fullscreen"];
  return {
    viewmodel: {
      fov: n("viewmodel_fov", d.viewmodel.fov),
      offsetX: n("viewmodel_offset_x", d.viewmodel.offsetX),
      offsetY: n("viewmodel_offset_y", d.viewmodel.offsetY),
      offsetZ: n("viewmodel_offset_z", d.viewmodel.offsetZ),
      rightHand: notZero(raw["cl_righthand"]),
      bobLowerAmt: n("cl_bob_lower_amt", d.viewmodel.bobLowerAmt),
      bobAmtLat: n("cl_bobamt_lat", d.viewmodel.bobAmtLat),
      bobAmtVert: n("cl_bobamt_vert", d.viewmodel.bobAmtVert),
      bobCycle: n("cl_bobcycle", d.viewmodel.bobCycle),
      shiftLeftAmt: n("cl_viewmodel_shift_left_amt", d.viewmodel.shiftLeftAmt),
      shiftRightAmt: n("cl_viewmodel_shift_right_amt", d.viewmodel.shiftRightAmt),
    },
    hud: {
      scale: n("hud_scaling", d.hud.scale),
      color: n("cl_hud_color", d.hud.color),
      backgroundAlpha: n("cl_hud_background_alpha", d.hud.backgroundAlpha),
      healthAmmoStyle: n("cl_hud_healthammo_style", d.hud.healthAmmoStyle),
      showBombUnderRadar: f("cl_hud_bomb_under_radar", d.hud.showBombUnderRadar),
      radarScale: n("cl_radar_scale", d.hud.radarScale),
      radarRotate: f("cl_radar_rotate", d.hud.radarRotate),
      radarAlwaysCentered: f("cl_radar_always_centered", d.hud.radarAlwaysCentered),
      radarIconScaleMin: n("cl_radar_icon_scale_min", d.hud.radarIconScaleMin),
      radarSquareWithScoreboard: f("cl_radar_square_with_scoreboard", d.hud.radarSquareWithScoreboard),
      showTargetId: f("hud_showtargetid", d.hud.showTargetId),
      showLoadout: f("cl_showloadout", d.hud.showLoadout),
    },
    mouse: {
      sensitivity: n("sensitivity", d.mouse.sensitivity),
      zoomSensitivity: n("zoom_sensitivity_ratio_mouse", d.mouse.zoomSensitivity),
      rawInput: notZero(raw["m_rawinput"]),
      mouseAccel: accel !== undefined && readNumber(accel, 0) > 0,
      mPitch: n("m_pitch", d.mouse.mPitch),
      mYaw: n("m_yaw", d.mouse.mYaw),
      myDpi: d.mouse.myDpi,
      mousepadWidthCm: d.mouse.mousepadWidthCm,
      mousepadHeightCm: d.mouse.mousepadHeightCm,
    },
    sound: {
      menuMusicVolume: n("snd_menumusic_volume", d.sound.menuMusicVolume),
      mvpVolume: n("snd_mvp_volume", d.sound.mvpVolume),
      roundEndVolume: n("snd_roundend_volume", d.sound.roundEndVolume),
      roundStartVolume: n("snd_roundstart_volume", d.sound.roundStartVolume),
      tenSecondWarningVolume: n("snd_tensecondwarning_volume", d.sound.tenSecondWarningVolume),
      deathCameraVolume: n("snd_deathcamera_volume", d.sound.deathCameraVolume),
      mixAhead: n("snd_mixahead", d.sound.mixAhead),
      muteLoseFocus: f("snd_mute_losefocus", d.sound.muteLoseFocus),
      mapObjectiveVolume: n("snd_mapobjective_volume", d.sound.mapObjectiveVolume),
    },
    video: {
      resWidth: n("setting.defaultres", d.video.resWidth),
      resHeight: n("setting.defaultresheight", d.video.resHeight),
      refreshRate: n("setting.refreshrate_numerator", d.video.refreshRate),
      displayMode: fullscreen === undefined ? d.video.displayMode
        : fullscreen !== "1" ? 0 : raw["setting.nowindowborder"] === "1" ? 2 : 1,
      aspectRatioMode: n("setting.aspectratiomode", d.video.aspectRatioMode),
      vsync: n("setting.mat_vsync", d.video.vsync),
      shaderQuality: n("setting.shaderquality", d.video.shaderQuality),
      textureFilterQuality: n("setting.r_texturefilteringquality", d.video.textureFilterQuality),
      msaaSamples: n("setting.msaa_samples", d.video.msaaSamples),
      cmaaEnable: onlyOne(raw["setting.r_csgo_cmaa_enable"]),
      shadowQuality: n("setting.videocfg_shadow_quality", d.video.shadowQuality),
      textureDetail: n("setting.videocfg_texture_detail", d.video.textureDetail),
      particleDetail: n("setting.videocfg_particle_detail", d.video.particleDetail),
      aoDetail: n("setting.videocfg_ao_detail", d.video.aoDetail),
      fsrDetail: n("setting.videocfg_fsr_detail", d.video.fsrDetail),
      lowLatency: n("setting.r_low_latency", d.video.lowLatency),
      cpuLevel: n("setting.cpu_level", d.video.cpuLevel),
      gpuLevel: n("setting.gpu_level", d.video.gpuLevel),
      gpuMemLevel: n("setting.gpu_mem_level", d.video.gpuMemLevel),
      highDpi: onlyOne(raw["setting.high_dpi"]),
    },
    game: {
      fpsMax: n("fps_max", d.game.fpsMax),
      fpsMaxMenu: n("fps_max_menu", d.game.fpsMaxMenu),
      rate: n("rate", d.game.rate),
      interpRatio: n("cl_interp_ratio", d.game.interpRatio),
      autoWeaponSwitch: f("cl_autowepswitch", d.game.autoWeaponSwitch),
      disableFreezecam: f("cl_disablefreezecam", d.game.disableFreezecam),
      disableHints: raw["gameinstructor_enable"] === "0",
      teamIdOverheadMode: n("cl_teamid_overhead_mode", d.game.teamIdOverheadMode),
      teammateColorsShow: notZero(raw["cl_teammate_colors_show"]),
      deathNoticesShowNumbers: f("cl_deathnotices_show_numbers", d.game.deathNoticesShowNumbers),
      showObserverCrosshair: n("cl_show_observer_crosshair", d.game.showObserverCrosshair),
      drawTracersFirstperson: f("r_drawtracers_firstperson", d.game.drawTracersFirstperson),
      playerVisibilityMode: n("r_player_visibility_mode", d.game.playerVisibilityMode),
      sniperDelayUnscope: f("cl_sniper_delay_unscope", d.game.sniperDelayUnscope),
      sanitizePlayerNames: f("cl_sanitize_player_names", d.game.sanitizePlayerNames),
    },
  };
}
