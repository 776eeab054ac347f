// How the Hardware page reads a hardware analysis: marks, colours, bands, compatibility and
// the order of the issues. Texts stay with the page; this decides which one applies.
import type { HardwareAnalysis, HardwareIssue, RamAnalysis, StorageDevice, VideoConfigInput } from "./types";

export type Tone = "good" | "warn" | "bad" | "neutral";

/** The score ring: green from 80, yellow from 55, red below. */
export function scoreBand(score: number): "excellent" | "attention" | "problems" {
  if (score >= 80) return "excellent";
  if (score >= 55) return "attention";
  return "problems";
}

export const bandTone = { excellent: "good", attention: "warn", problems: "bad" } as const satisfies Record<
  ReturnType<typeof scoreBand>,
  Tone
>;

function removeAll(text: string, parts: string[]): string {
  let out = text;
  for (const p of parts) out = out.split(p).join("");
  return out.trim();
}

export const trimCpuModel = (model: string) => removeAll(model, ["AMD ", "Intel(R) "]);
export const trimGpuModel = (model: string) => removeAll(model, ["NVIDIA GeForce ", "AMD Radeon "]);

/** Fine at -150 MHz or better, bad below -300, a warning between. */
export function boostTone(deficitMhz: number): Tone {
  if (deficitMhz >= -150) return "good";
  if (deficitMhz < -300) return "bad";
  return "warn";
}

/** Where the current clock sits between base and boost, in percent (capped at 110), or null. */
export function boostBar(cpu: { base_clock_mhz: number; current_max_clock_mhz: number; expected_boost_mhz: number }) {
  const { base_clock_mhz: base, current_max_clock_mhz: current, expected_boost_mhz: expected } = cpu;
  if (expected <= base) return null;
  const percent = Math.min(110, ((current - base) / (expected - base)) * 100);
  const tone: Tone = percent >= 90 ? "good" : percent >= 70 ? "warn" : "bad";
  return { percent, tone };
}

/** XMP/EXPO counts as on when the record says so or the memory runs within 200 MHz of its rating. */
export const xmpOn = (ram: RamAnalysis) => ram.xmp_enabled || ram.running_mhz >= ram.xmp_rated_mhz - 200;

export function latencyGrade(ns: number): "excellent" | "normal" | "high" {
  if (ns < 12) return "excellent";
  if (ns < 16) return "normal";
  return "high";
}

/** The CAS latency in cycles that the access latency corresponds to at the running speed. */
export function approxCl(latencyNs: number, runningMhz: number): number | null {
  if (runningMhz <= 0) return null;
  return Math.round(latencyNs / (1000 / runningMhz));
}

export const fabricOneToOne = (ratio: string) => ratio.startsWith("1:1");

export const moduleSpeedOk = (m: { configured_mhz: number; speed_mhz: number }) => m.configured_mhz >= m.speed_mhz - 200;

export function interfaceTone(iface: string): Tone {
  if (iface === "NVMe PCIe") return "good";
  if (iface === "SATA SSD") return "warn";
  if (iface === "HDD") return "bad";
  return "neutral";
}

export function healthTone(health: string): Tone {
  if (health === "Good") return "good";
  if (health === "Warning") return "warn";
  return "bad";
}

export function diskTempTone(celsius: number): Tone {
  if (celsius > 70) return "bad";
  if (celsius > 60) return "warn";
  return "good";
}

/** The extra line under the system drive, by its interface; none for other interfaces. */
export function systemDriveNote(iface: string): "nvme" | "sata" | "hdd" | null {
  if (iface === "NVMe PCIe") return "nvme";
  if (iface === "SATA SSD") return "sata";
  if (iface === "HDD") return "hdd";
  return null;
}

export function vramStatus(gpu: { vram_mb: number; vram_ok_for_cs2: boolean }): { tone: Tone; line: "4k" | "fhd" | "low" } {
  if (gpu.vram_ok_for_cs2 && gpu.vram_mb >= 8192) return { tone: "good", line: "4k" };
  if (gpu.vram_ok_for_cs2) return { tone: "neutral", line: "fhd" };
  return { tone: "warn", line: "low" };
}

export const systemDrive = (storage: StorageDevice[]) => storage.find((d) => d.is_system_drive) ?? null;

/** One row of the compatibility table: which text applies, with its numbers. */
export interface CompatRow {
  id: "cpuRam" | "dual" | "xmp" | "boost" | "storage" | "fabric";
  pass: boolean;
  value: { key: string; params?: Record<string, string | number> };
  hint: { key: string; params?: Record<string, string | number> } | null;
}

export function compatibilityRows(a: HardwareAnalysis): CompatRow[] {
  const { cpu, ram } = a;
  const running = ram.running_mhz;
  const recommended = cpu.recommended_ram_mhz;
  const on = xmpOn(ram);
  const boostFine = boostTone(cpu.boost_deficit_mhz) === "good";
  const rows: CompatRow[] = [
    {
      id: "cpuRam",
      pass: running >= recommended - 400,
      value: { key: "cpuRamValue", params: { running, recommended } },
      hint:
        running >= recommended - 200
          ? { key: "cpuRamOptimal" }
          : { key: "cpuRamGap", params: { difference: recommended - running } },
    },
    {
      id: "dual",
      pass: ram.channel_mode !== "Single",
      value: { key: "raw", params: { text: ram.channel_mode } },
      hint: { key: ram.channel_mode === "Single" ? "dualLoss" : "dualAll" },
    },
    {
      id: "xmp",
      pass: on,
      value: on
        ? { key: "xmpActive", params: { running } }
        : { key: "xmpOff", params: { running, rated: ram.xmp_rated_mhz } },
      hint: on ? null : { key: "xmpEnable" },
    },
    {
      id: "boost",
      pass: boostFine,
      value:
        cpu.expected_boost_mhz > 0
          ? { key: "boostValue", params: { current: cpu.current_max_clock_mhz, expected: cpu.expected_boost_mhz } }
          : { key: "boostValueBare", params: { current: cpu.current_max_clock_mhz } },
      hint: { key: boostFine ? "boostOk" : "boostCheck" },
    },
  ];
  const drive = systemDrive(a.storage);
  if (drive) {
    rows.push({
      id: "storage",
      pass: drive.interface !== "HDD",
      value: { key: "raw", params: { text: drive.interface } },
      hint: {
        key: drive.interface === "NVMe PCIe" ? "storageOptimal" : drive.interface === "SATA SSD" ? "storageOk" : "storageSlow",
      },
    });
  }
  if (ram.fabric_ratio !== "N/A") {
    const oneToOne = fabricOneToOne(ram.fabric_ratio);
    rows.push({
      id: "fabric",
      pass: oneToOne,
      value: { key: "raw", params: { text: oneToOne ? "1:1" : "2:1" } },
      hint: { key: oneToOne ? "fabricOk" : ram.fabric_ratio.includes("DDR5") ? "fabricAm5" : "fabricAm4" },
    });
  }
  return rows;
}

const SEVERITY_RANK = { critical: 0, warning: 1, info: 2 } as const;

/** Critical first, then warnings, then info; "ok" entries are not listed. Stable within a severity. */
export function orderIssues(issues: HardwareIssue[]): HardwareIssue[] {
  return issues
    .filter((i): i is HardwareIssue & { severity: keyof typeof SEVERITY_RANK } => i.severity !== "ok")
    .map((issue, index) => ({ issue, index }))
    .sort((x, y) => SEVERITY_RANK[x.issue.severity] - SEVERITY_RANK[y.issue.severity] || x.index - y.index)
    .map((x) => x.issue);
}

export function countBySeverity(issues: HardwareIssue[]) {
  return {
    critical: issues.filter((i) => i.severity === "critical").length,
    warning: issues.filter((i) => i.severity === "warning").length,
  };
}

/**
 * The form of the word after a count: Russian "проблема" (1, 21…), "проблемы" (2–4, 22–24…),
 * "проблем" (0, 5–20, 25…); English "issue" / "issues".
 */
export function issueWord(n: number, lang: "ru" | "en"): string {
  if (lang === "en") return n === 1 ? "issue" : "issues";
  const tens = n % 100;
  const ones = n % 10;
  if (tens >= 11 && tens <= 14) return "проблем";
  if (ones === 1) return "проблема";
  if (ones >= 2 && ones <= 4) return "проблемы";
  return "проблем";
}

// The recommendation's keys that the Hardware page copies, and the video-group fields they fill.
const RECOMMENDED_VIDEO_FIELDS = {
  shader_quality: "shaderQuality",
  texture_detail: "textureDetail",
  shadow_quality: "shadowQuality",
  msaa_samples: "msaaSamples",
  particle_detail: "particleDetail",
  ao_detail: "aoDetail",
  vsync: "vsync",
  texture_filter_quality: "textureFilterQuality",
  low_latency: "lowLatency",
} as const;

export type RecommendedVideoField = (typeof RECOMMENDED_VIDEO_FIELDS)[keyof typeof RECOMMENDED_VIDEO_FIELDS];

/** The video-group values a recommendation sets: its non-null values of the nine copied keys. */
export function videoFieldsFromRecommendation(config: VideoConfigInput): Partial<Record<RecommendedVideoField, number>> {
  const out: Partial<Record<RecommendedVideoField, number>> = {};
  for (const [key, field] of Object.entries(RECOMMENDED_VIDEO_FIELDS)) {
    const v = config[key as keyof typeof RECOMMENDED_VIDEO_FIELDS];
    if (typeof v === "number") out[field] = v;
  }
  return out;
}

/** The language of a text the back end wrote (its analysis texts are mostly Russian), for `lang`. */
export const textLang = (text: string): "ru" | "en" => (/[\u0400-\u04FF]/.test(text) ? "ru" : "en");
