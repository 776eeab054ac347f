// The start-up sequence against the real back end: detection, configuration, watcher, events.
import { writeFileSync } from "node:fs";
import path from "node:path";
import { STEAM_ID, expect, test, watchCommands } from "./harness";

test("start-up detects the game, reads its configuration and starts the watcher", async ({ page, serving, steam }) => {
  const log = watchCommands(page);
  await page.goto(serving.url);

  await expect.poll(() => log.names()).toContain("start_cs2_watcher");
  const names = log.names();
  expect(names.indexOf("detect_cs2")).toBeLessThan(names.indexOf("read_current_config"));
  expect(names.indexOf("read_current_config")).toBeLessThan(names.indexOf("start_cs2_watcher"));

  const detect = log.calls.find((c) => c.command === "detect_cs2")!;
  expect(detect.answer).toMatchObject({
    ok: { found: true, cfg_path: steam.cfg, userdata_cfg_path: steam.userdataCfg, steam_id: STEAM_ID },
  });
  const read = log.calls.find((c) => c.command === "read_current_config")!;
  expect(read.args).toEqual({ cfgPath: steam.cfg, userdataCfgPath: steam.userdataCfg });
  expect(read.answer).toHaveProperty("ok");
  const watcher = log.calls.find((c) => c.command === "start_cs2_watcher")!;
  expect(watcher.args).toEqual({ cfgPath: steam.cfg, userdataCfgPath: steam.userdataCfg });
  expect(watcher.answer).toEqual({ ok: null });

  // A change on disk reaches the page as an event, and the page reads the configuration again.
  const reads = () => log.calls.filter((c) => c.command === "read_current_config").length;
  const before = reads();
  await page.waitForTimeout(300);
  writeFileSync(path.join(steam.cfg, "config.cfg"), 'sensitivity "2.0"\n');
  await expect.poll(reads, { timeout: 15_000 }).toBeGreaterThan(before);
});
