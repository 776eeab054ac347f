import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";

// The version has one source: the project line of the top-level CMakeLists.txt.
const cmake = readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8");
const version = /project\(halvex\s+VERSION\s+(\d+\.\d+\.\d+)/.exec(cmake)?.[1];
if (!version) throw new Error("no project version in CMakeLists.txt");
// The pro-settings website's host: the build passes its setting; a plain `vite` run takes the default.
const proSettingsHost =
  process.env.VITE_PRO_SETTINGS_HOST?.trim() ||
  /set\(HALVEX_PRO_SETTINGS_HOST\s+"([^"]+)"/.exec(cmake)?.[1] ||
  "";
if (!proSettingsHost) throw new Error("no HALVEX_PRO_SETTINGS_HOST in CMakeLists.txt");

// Relative asset paths: the same build is served from the desktop's custom scheme and from
// the loopback server of `halvex serve`.
export default defineConfig({
  base: "./",
  plugins: [react()],
  define: { __APP_VERSION__: JSON.stringify(version), __PRO_SETTINGS_HOST__: JSON.stringify(proSettingsHost) },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2020",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 800,
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: "node",
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
