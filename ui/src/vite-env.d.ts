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
