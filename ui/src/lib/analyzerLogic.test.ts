import { describe, expect, it } from "vitest";
import { actionPlan, planKeyName } from "./actionPlan";
import { frameChart } from "./frameChart";
import { bottleneckDue, emptyHistory, HISTORY_LENGTH, loadColor, pushSample, sparkPoints } from "./liveHistory";
import { formatDuration, sessionCaption } from "./sessionCaption";
import { causeInfo, rankedCauses } from "./stutterCauses";
import { sessionColumns } from "./sessionColumns";
import { timelineSlices } from "./sessionTimeline";
import type { RealtimeStats, SessionColumns, SessionFrame, SessionInfo } from "./types";

const sample = (i: number, gpu: number | null = i): RealtimeStats => ({
  cpu_usage_percent: i, cpu_freq_mhz: 4000, cpu_temp_celsius: null, ram_used_mb: 8000, ram_total_mb: 16000,
  ram_usage_percent: 50, gpu_usage_percent: gpu, gpu_temp_celsius: null, gpu_vram_used_mb: null,
  gpu_vram_total_mb: null, disk_read_mbps: i * 2, disk_write_mbps: 0, nvme_temp_celsius: null,
  pagefile_used_mb: 0, pagefile_total_mb: 0, timestamp_ms: 1_700_000_000_000 + i * 1000,
});

describe("live history", () => {
  it("keeps the last 60 samples of each series: the 61st drops the first", () => {
    let h = emptyHistory();
    for (let i = 1; i <= 60; i++) h = pushSample(h, sample(i));
    expect(h.cpu).toHaveLength(HISTORY_LENGTH);
    expect(h.cpu[0]).toBe(1);
    h = pushSample(h, sample(61));
    for (const series of [h.cpu, h.gpu, h.ram, h.disk, h.time]) expect(series).toHaveLength(60);
    expect([h.cpu[0], h.cpu[59]]).toEqual([2, 61]);
    expect([h.disk[0], h.disk[59]]).toEqual([4, 122]);
    expect(h.time[59]).toBe(1_700_000_061_000);
  });

  it("stores an absent GPU load as 0 and leaves the previous history untouched", () => {
    const before = pushSample(emptyHistory(), sample(1, 40));
    const after = pushSample(before, sample(2, null));
    expect(after.gpu).toEqual([40, 0]);
    expect(before.gpu).toEqual([40]);
  });

  it("maps values into the chart box, clamped to the axis", () => {
    expect(sparkPoints([0, 50, 100, 150, -5], 120, 50, 100)).toEqual([[0, 50], [30, 25], [60, 0], [90, 0], [120, 50]]);
    expect(sparkPoints([500], 120, 50, 1000)).toEqual([[120, 25]]);
  });

  it.each([
    [95, "#ef4444"], [90, "#f97316"], [76, "#f97316"], [75, "#eab308"], [51, "#eab308"], [50, "#abcdef"],
  ])("a bar at %d%% is %s", (p, colour) => expect(loadColor(p, "#abcdef")).toBe(colour));

  it("asks for the bottleneck on the tick that falls in each five-second window", () => {
    expect([4_000, 5_000, 5_999, 6_000, 9_999, 10_500].map((t) => bottleneckDue(t, 1000))).toEqual([
      false, true, true, false, false, true,
    ]);
  });
});

describe("stutter causes", () => {
  it.each([
    ["none", "Норма", "#6b7280", null],
    ["cpu_spike", "CPU spike", "#f97316", "Процессор перегружен — закройте фоновые приложения, снизьте качество теней"],
    ["ssd_io_stall", "SSD I/O stall", "#a855f7", "Игра ждёт данных с диска. CPU и GPU простаивали. Причина: медленный SSD или SLC-кэш исчерпан"],
    ["nvme_thermal", "NVMe перегрев", "#ef4444", "NVMe накопитель перегрелся (>70°C) и снизил скорость. Установите радиатор на M.2 слот"],
    ["starter", "Стартер", "#06b6d4", "Загрузка ассетов карты в начале матча. Норма при медленном SSD. Рассмотрите NVMe PCIe 4.0"],
    ["os_background", "Фон. I/O", "#64748b", "Windows Defender или Update конкурирует с CS2 за диск. Добавьте CS2 в исключения Defender"],
    ["os_jitter", "OS jitter", "#94a3b8", 'Системный джиттер (DPC-латентность, C-state). Включите план "Максимальная производительность"'],
  ])("%s → %s", (cause, label, color, advice) => {
    expect(causeInfo(cause, "ru")).toEqual({ label, color, advice });
  });

  it("has an English label and advice for every cause, and shows an unknown name as itself", () => {
    for (const cause of ["cpu_spike", "gpu_stall", "ssd_io_stall", "pagefile_hit", "nvme_thermal", "thermal_cpu",
      "thermal_gpu", "vram_pressure", "starter", "os_background", "os_jitter"]) {
      const en = causeInfo(cause, "en");
      expect(en.advice).toMatch(/^[\x20-\x7e°—]+$/);
      expect(en.label).toMatch(/^[\x20-\x7e]+$/);
    }
    expect(causeInfo("future_cause", "ru")).toEqual({ label: "future_cause", color: "#6b7280", advice: null });
    expect(causeInfo("constructor", "ru").label).toBe("constructor");
  });

  it("ranks causes by count without none, capped", () => {
    const counts = { none: 40, starter: 1, cpu_spike: 3, os_jitter: 2, gpu_stall: 0, pagefile_hit: 2, vram_pressure: 1 };
    expect(rankedCauses(counts, 4)).toEqual([["cpu_spike", 3], ["os_jitter", 2], ["pagefile_hit", 2], ["starter", 1]]);
  });
});

describe("action plan", () => {
  it("scores each cause's keys by its count: the session of superfetch first", () => {
    const plan = actionPlan({ ssd_io_stall: 1, cpu_spike: 1, starter: 1, none: 27 });
    expect(plan).toEqual([
      { key: "superfetch_disabled", score: 2 },
      { key: "cpu_parking_disabled", score: 1 },
      { key: "cs2_high_priority", score: 1 },
      { key: "game_mode_enabled", score: 1 },
      { key: "game_bar_disabled", score: 1 },
      { key: "steam_recording_disabled", score: 1 },
      { key: "timer_resolution_optimized", score: 1 },
    ]);
    expect(planKeyName(plan[0].key, "ru")).toBe("Отключить SysMain");
  });

  it.each([
    [{ os_jitter: 2, gpu_stall: 3 }, ["mpo_disabled", "hardware_accelerated_gpu_scheduling", "nvidia_performance_mode",
      "fullscreen_optimizations_disabled", "timer_resolution_optimized", "cpu_parking_disabled", "high_performance_power_plan"]],
    [{ vram_pressure: 1, pagefile_hit: 4 }, ["superfetch_disabled", "game_mode_enabled", "hardware_accelerated_gpu_scheduling"]],
  ])("orders %o", (causes, keys) => expect(actionPlan(causes).map((s) => s.key)).toEqual(keys));

  it("has no plan for causes outside the map or without count", () => {
    expect(actionPlan({ none: 30, nvme_thermal: 2, thermal_cpu: 1, thermal_gpu: 1, cpu_spike: 0 })).toEqual([]);
  });
});

describe("sessions list texts", () => {
  it.each([
    [0, "Нет сохранённых сессий", "No saved sessions"],
    [1, "1 сохранённая сессия", "1 saved session"],
    [3, "3 сохранённые сессии", "3 saved sessions"],
    [5, "5 сохранённых сессий", "5 saved sessions"],
    [11, "11 сохранённых сессий", "11 saved sessions"],
    [12, "12 сохранённых сессий", "12 saved sessions"],
    [21, "21 сохранённая сессия", "21 saved sessions"],
    [104, "104 сохранённые сессии", "104 saved sessions"],
    [111, "111 сохранённых сессий", "111 saved sessions"],
  ])("%d sessions", (n, ru, en) => {
    expect(sessionCaption(n, "ru")).toBe(ru);
    expect(sessionCaption(n, "en")).toBe(en);
  });

  it.each([
    [0, "0s"], [59_999, "59s"], [60_000, "1m 0s"], [125_400, "2m 5s"],
  ])("duration %d ms → %s", (ms, text) => expect(formatDuration(ms)).toBe(text));
});

describe("frame-time chart", () => {
  it("leaves out the first frame, scales to the largest value and marks frames above 2.5 × the average", () => {
    const c = frameChart([5000, 1000, 1000, 1000, 4000], 600, 80)!;
    expect(c.avg).toBe(1750);
    expect(c.threshold).toBe(4375);
    expect(c.max).toBe(4000);
    expect(c.points).toHaveLength(4);
    expect(c.points[3]).toEqual([600, 0]);
    expect(c.spikes).toEqual([]);
    const spiky = frameChart([0, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 9000], 600, 80)!;
    expect(spiky.spikes).toEqual([[600, 0]]);
  });

  it("has nothing to draw for fewer than two frames and a flat zero line is scaled to 1", () => {
    expect(frameChart([], 600, 80)).toBeNull();
    expect(frameChart([1000], 600, 80)).toBeNull();
    expect(frameChart([0, 0, 0], 600, 80)!.points).toEqual([[0, 80], [600, 80]]);
  });

  it("reduces a long session to pixel columns and keeps every spike column", () => {
    const times = Array.from({ length: 50_001 }, (_, i) => (i % 5000 === 2500 ? 9000 : 1000));
    const c = frameChart(times, 600, 80)!;
    expect(c.points.length).toBeLessThanOrEqual(1200);
    expect(c.spikes).toHaveLength(10);
    expect(Math.min(...c.points.map((p) => p[1]))).toBe(0);
  });
});

describe("session timeline", () => {
  // Frames as [elapsed, cpu, disk], laid out as the columns the view draws from.
  const columns = (frames: [number, number, number?][]): SessionColumns => ({
    elapsed_ms: frames.map((f) => f[0]),
    frame_time_ms: frames.map(() => 1000),
    cpu_pct: frames.map((f) => f[1]),
    gpu_pct: frames.map(() => null),
    disk_read_mbps: frames.map((f) => f[2] ?? 0),
  });

  it("places each frame of a short session at elapsed / duration, one second wide", () => {
    const slices = timelineSlices(columns([[1000, 10], [2000, 95]]), 4000);
    expect(slices).toEqual([
      { left: 25, width: 25, cpu: 10, gpu: null, disk: 0 },
      { left: 50, width: 25, cpu: 95, gpu: null, disk: 0 },
    ]);
    // A long session's second is narrower than 0.5 %, so the slice keeps the minimum width.
    expect(timelineSlices(columns([[100_000, 5]]), 1_000_000)[0].width).toBe(0.5);
    expect(timelineSlices(columns([]), 1000)).toEqual([]);
  });

  it("gathers a long session into 200 slots showing the heaviest frame of each", () => {
    const frames = Array.from({ length: 50_000 }, (_, i): [number, number, number] => [i * 1000, i === 30_000 ? 99 : 20, i === 10 ? 500 : 1]);
    const slices = timelineSlices(columns(frames), 50_000_000);
    expect(slices).toHaveLength(200);
    expect(slices.filter((s) => s.cpu === 99)).toHaveLength(1);
    expect(slices[0].disk).toBe(500);
  });
});

describe("session columns", () => {
  const info = { id: "s", frame_count: 3, stutter_count: 1 } as SessionInfo;
  const frame = (elapsed: number, extra: Partial<SessionFrame> = {}) =>
    ({
      timestamp_ms: 1_700_000_000_000 + elapsed, elapsed_ms: elapsed, frame_time_ms: 1000, cpu_pct: 20, gpu_pct: 40, ram_pct: 50,
      ram_used_mb: 8000, gpu_vram_used_mb: null, cpu_temp: null, gpu_temp: null, disk_read_mbps: 3, disk_write_mbps: 0,
      nvme_temp: null, pagefile_mb: 0, is_stutter: false, stutter_cause: "none", stutter_reason: null, ...extra,
    }) as SessionFrame;

  it("turns a full session into columns and its stutter frames with their positions", () => {
    const stutter = frame(4600, { frame_time_ms: 2600, cpu_pct: 95, gpu_pct: null, is_stutter: true, stutter_cause: "cpu_spike", stutter_reason: "CPU spike: 95%" });
    const c = sessionColumns({ info, frames: [frame(1000), stutter, frame(5600)] });
    expect(c.info).toBe(info);
    expect(c.columns).toEqual({
      elapsed_ms: [1000, 4600, 5600],
      frame_time_ms: [1000, 2600, 1000],
      cpu_pct: [20, 95, 20],
      gpu_pct: [40, null, 40],
      disk_read_mbps: [3, 3, 3],
    });
    expect(c.stutters).toEqual([{ index: 1, ...stutter }]);
  });

  it("passes the columns form through as it came", () => {
    const answer = { info, columns: { elapsed_ms: [], frame_time_ms: [], cpu_pct: [], gpu_pct: [], disk_read_mbps: [] }, stutters: [] };
    expect(sessionColumns(answer)).toBe(answer);
    expect(sessionColumns({ info, frames: [] }).columns.elapsed_ms).toEqual([]);
  });
});
