/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Origin of the update server, e.g. "https://updates.example"; empty disables the check. */
  readonly VITE_UPDATE_ORIGIN?: string;
}
interface ImportMeta {
  readonly env: ImportMetaEnv;
}

/** The project version, from CMakeLists.txt (vite.config.ts). */
declare const __APP_VERSION__: string;

/** Host of the pro-settings website (the build setting HALVEX_PRO_SETTINGS_HOST). */
declare const __PRO_SETTINGS_HOST__: string;
