import { defineConfig } from "@playwright/test";

// Debian's chromium, never a downloaded browser.
const chromium = process.env.HALVEX_CHROMIUM ?? "/usr/bin/chromium";

export default defineConfig({
  testDir: "./tests",
  testMatch: /.*\.test\.ts$/,
  timeout: 60_000,
  expect: { timeout: 10_000 },
  fullyParallel: false,
  workers: 1, // each test starts its own server; the machines are small and shared
  // One retry in CI: several suites wait on live sampling and timers of a 2-core shared machine.
  // A retried test is still reported as flaky in the list.
  retries: process.env.CI ? 1 : 0,
  reporter: [["list"]],
  outputDir: "artifacts/results",
  use: {
    headless: true,
    viewport: { width: 1280, height: 800 },
    screenshot: "only-on-failure",
    launchOptions: {
      executablePath: chromium,
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
      ],
    },
  },
});
