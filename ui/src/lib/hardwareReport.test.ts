import { describe, expect, it } from "vitest";
import {
  approxCl, boostBar, boostTone, compatibilityRows, issueWord, latencyGrade, orderIssues, scoreBand, systemDriveNote,
  trimCpuModel, trimGpuModel, videoFieldsFromRecommendation, vramStatus, xmpOn,
} from "./hardwareReport";
import type { HardwareAnalysis, HardwareIssue } from "./types";

function analysis(over: {
  cpu?: Partial<HardwareAnalysis["cpu"]>;
  ram?: Partial<HardwareAnalysis["ram"]>;
  storage?: HardwareAnalysis["storage"];
}): HardwareAnalysis {
  return {
    cpu: {
      model: "AMD Ryzen 7 7800X3D 8-Core Processor", base_clock_mhz: 4500, current_max_clock_mhz: 5000,
      expected_boost_mhz: 5000, boost_deficit_mhz: 0, cores: 8, logical: 16, architecture: "Zen 4 (3D V-Cache)",
      recommended_ram_mhz: 6000, recommended_ram_gen: "DDR5", is_x3d: true, x3d_chiplet_layout: "", x3d_advice: [],
      ...over.cpu,
    },
    ram: {
      modules: [], total_mb: 32768, channel_mode: "Dual", running_mhz: 6000, xmp_rated_mhz: 6000, xmp_enabled: true,
      mem_type: "DDR5", fabric_ratio: "1:1 (оптимально, DDR5-6000)", access_latency_ns: 12, ...over.ram,
    },
    storage: over.storage ?? [
      { model: "Samsung SSD 990 PRO", interface: "NVMe PCIe", size_gb: 2000, health: "Good", temp_celsius: 40, is_system_drive: true },
    ],
    gpu: null,
    issues: [],
    score: 100,
    summary: "",
  };
}
const row = (a: HardwareAnalysis, id: string) => compatibilityRows(a).find((r) => r.id === id);

describe("score ring bands", () => {
  it.each([
    [100, "excellent"], [80, "excellent"], [79, "attention"], [55, "attention"], [54, "problems"], [0, "problems"],
  ])("%d → %s", (score, band) => expect(scoreBand(score)).toBe(band));
});

describe("model names", () => {
  it.each([
    ["AMD Ryzen 7 7800X3D 8-Core Processor", "Ryzen 7 7800X3D 8-Core Processor"],
    ["13th Gen Intel(R) Core(TM) i9-13900KS", "13th Gen Core(TM) i9-13900KS"],
    ["Intel(R) Xeon(R) Intel(R) W", "Xeon(R) W"],
  ])("CPU %s → %s", (model, shown) => expect(trimCpuModel(model)).toBe(shown));

  it.each([
    ["NVIDIA GeForce RTX 4070", "RTX 4070"],
    ["AMD Radeon RX 7800 XT", "RX 7800 XT"],
    ["AMD Radeon(TM) Graphics", "AMD Radeon(TM) Graphics"],
    ["Intel(R) Arc(TM) A770", "Intel(R) Arc(TM) A770"],
  ])("GPU %s → %s", (model, shown) => expect(trimGpuModel(model)).toBe(shown));
});

describe("processor marks", () => {
  it.each([
    [0, "good"], [-150, "good"], [-151, "warn"], [-300, "warn"], [-301, "bad"], [4200, "good"],
  ])("deficit %d → %s", (deficit, tone) => expect(boostTone(deficit)).toBe(tone));

  it("draws the boost bar only when the boost lies above the base clock, capped at 110", () => {
    expect(boostBar({ base_clock_mhz: 4000, current_max_clock_mhz: 5000, expected_boost_mhz: 4000 })).toBeNull();
    expect(boostBar({ base_clock_mhz: 4000, current_max_clock_mhz: 4900, expected_boost_mhz: 5000 })).toEqual({ percent: 90, tone: "good" });
    expect(boostBar({ base_clock_mhz: 4000, current_max_clock_mhz: 4890, expected_boost_mhz: 5000 })?.tone).toBe("warn");
    expect(boostBar({ base_clock_mhz: 4000, current_max_clock_mhz: 4690, expected_boost_mhz: 5000 })?.tone).toBe("bad");
    expect(boostBar({ base_clock_mhz: 4000, current_max_clock_mhz: 6000, expected_boost_mhz: 5000 })?.percent).toBe(110);
  });
});

describe("memory marks", () => {
  it.each([
    [11.9, "excellent"], [12, "normal"], [15.99, "normal"], [16, "high"],
  ])("latency %f ns → %s", (ns, grade) => expect(latencyGrade(ns)).toBe(grade));

  it("derives the CL from the latency at the running speed", () => {
    expect(approxCl(12, 6000)).toBe(72);
    expect(approxCl(25, 3200)).toBe(80);
    expect(approxCl(0, 0)).toBeNull();
  });

  it("counts XMP as on within 200 MHz of the rating even when the record says off", () => {
    const ram = analysis({}).ram;
    expect(xmpOn({ ...ram, xmp_enabled: false, running_mhz: 5800, xmp_rated_mhz: 6000 })).toBe(true);
    expect(xmpOn({ ...ram, xmp_enabled: false, running_mhz: 5799, xmp_rated_mhz: 6000 })).toBe(false);
  });
});

describe("compatibility rows", () => {
  it.each([
    // running, recommended → passes, hint
    [6400, 6000, true, "cpuRamOptimal"],
    [5800, 6000, true, "cpuRamOptimal"],
    [5799, 6000, true, "cpuRamGap"],
    [5600, 6000, true, "cpuRamGap"],
    [5599, 6000, false, "cpuRamGap"],
  ])("CPU × RAM %d of %d", (running, recommended, pass, hint) => {
    const r = row(analysis({ ram: { running_mhz: running }, cpu: { recommended_ram_mhz: recommended } }), "cpuRam")!;
    expect(r.pass).toBe(pass);
    expect(r.hint?.key).toBe(hint);
    if (hint === "cpuRamGap") expect(r.hint?.params).toEqual({ difference: recommended - running });
  });

  it.each([
    ["Single", false, "dualLoss"], ["Dual", true, "dualAll"], ["Unknown", true, "dualAll"], ["Quad", true, "dualAll"],
  ])("channel mode %s", (mode, pass, hint) => {
    const r = row(analysis({ ram: { channel_mode: mode } }), "dual")!;
    expect([r.pass, r.hint?.key, r.value.params?.text]).toEqual([pass, hint, mode]);
  });

  it("shows XMP off with both speeds and a hint, on with the running speed", () => {
    const off = row(analysis({ ram: { xmp_enabled: false, running_mhz: 4800, xmp_rated_mhz: 6000 } }), "xmp")!;
    expect(off).toMatchObject({ pass: false, value: { key: "xmpOff", params: { running: 4800, rated: 6000 } }, hint: { key: "xmpEnable" } });
    const on = row(analysis({}), "xmp")!;
    expect(on).toMatchObject({ pass: true, value: { key: "xmpActive", params: { running: 6000 } }, hint: null });
  });

  it.each([
    [-150, 5000, true, "boostValue"], [-151, 5000, false, "boostValue"], [4200, 0, true, "boostValueBare"],
  ])("boost deficit %d (expected %d)", (deficit, expected, pass, valueKey) => {
    const r = row(analysis({ cpu: { boost_deficit_mhz: deficit, expected_boost_mhz: expected } }), "boost")!;
    expect([r.pass, r.value.key, r.hint?.key]).toEqual([pass, valueKey, pass ? "boostOk" : "boostCheck"]);
  });

  it.each([
    ["NVMe PCIe", true, "storageOptimal", "nvme"],
    ["SATA SSD", true, "storageOk", "sata"],
    ["HDD", false, "storageSlow", "hdd"],
    ["Unknown (usb)", true, "storageSlow", null],
  ])("system drive %s", (iface, pass, hint, note) => {
    const storage = [{ model: "d", interface: iface, size_gb: 1, health: "Good", temp_celsius: null, is_system_drive: true }];
    const r = row(analysis({ storage }), "storage")!;
    expect([r.pass, r.hint?.key]).toEqual([pass, hint]);
    expect(systemDriveNote(iface)).toBe(note);
  });

  it("leaves out the storage row without a system drive and the fabric row for N/A", () => {
    const rows = compatibilityRows(analysis({ storage: [], ram: { fabric_ratio: "N/A" } })).map((r) => r.id);
    expect(rows).toEqual(["cpuRam", "dual", "xmp", "boost"]);
  });

  it.each([
    ["1:1 (оптимально, DDR5-6000)", true, "1:1", "fabricOk"],
    ["2:1 (деградация при DDR5-6800, рекомендуется DDR5-6000)", false, "2:1", "fabricAm5"],
    ["2:1 (деградация при DDR4-4000, рекомендуется DDR4-3600)", false, "2:1", "fabricAm4"],
  ])("fabric %s", (ratio, pass, value, hint) => {
    const r = row(analysis({ ram: { fabric_ratio: ratio } }), "fabric")!;
    expect([r.pass, r.value.params?.text, r.hint?.key]).toEqual([pass, value, hint]);
  });
});

describe("graphics memory", () => {
  it.each([
    [12288, true, "good", "4k"], [8192, true, "good", "4k"], [6144, true, "neutral", "fhd"], [0, true, "neutral", "fhd"],
    [2048, false, "warn", "low"],
  ])("%d MB ok=%s", (vram, ok, tone, line) => expect(vramStatus({ vram_mb: vram, vram_ok_for_cs2: ok })).toEqual({ tone, line }));
});

describe("issues", () => {
  const issue = (severity: HardwareIssue["severity"], title: string): HardwareIssue => ({
    severity, component: "cpu", title, description: "", fixes: [],
  });

  it("lists critical, then warnings, then info, keeping the back end's order within each, without ok", () => {
    const ordered = orderIssues([
      issue("info", "i1"), issue("warning", "w1"), issue("critical", "c1"), issue("ok", "ok"),
      issue("warning", "w2"), issue("critical", "c2"), issue("info", "i2"),
    ]);
    expect(ordered.map((i) => i.title)).toEqual(["c1", "c2", "w1", "w2", "i1", "i2"]);
  });

  it.each([
    [1, "проблема", "issue"], [2, "проблемы", "issues"], [4, "проблемы", "issues"], [5, "проблем", "issues"],
    [11, "проблем", "issues"], [13, "проблем", "issues"], [21, "проблема", "issues"], [22, "проблемы", "issues"],
  ])("%d → %s / %s", (n, ru, en) => {
    expect(issueWord(n, "ru")).toBe(ru);
    expect(issueWord(n, "en")).toBe(en);
  });
});

describe("recommendation into the video group", () => {
  it("copies the nine keys that are set and nothing else", () => {
    const fields = videoFieldsFromRecommendation({
      resolution_width: null, vsync: 0, shader_quality: 2, texture_filter_quality: 3, msaa_samples: 0, cmaa_enable: false,
      shadow_quality: 3, texture_detail: 3, particle_detail: null, ao_detail: 1, fsr_detail: null, low_latency: 0,
      cpu_level: null,
    });
    expect(fields).toEqual({
      vsync: 0, shaderQuality: 2, textureFilterQuality: 3, msaaSamples: 0, shadowQuality: 3, textureDetail: 3, aoDetail: 1,
      lowLatency: 0,
    });
  });
});
