import { describe, expect, it } from "vitest";
import { fillHardware, machineNames, shortCpuName, shortGpuName } from "./hardwareNames";
import type { HardwareAnalysis, SystemInfo } from "./types";

describe("model names in texts", () => {
  it.each([
    ["AMD Ryzen 7 7800X3D 8-Core Processor", "Ryzen 7 7800X3D"],
    ["AMD Ryzen 5 7600X 6-Core Processor", "Ryzen 5 7600X"],
    ["13th Gen Intel(R) Core(TM) i7-13700K", "13th Gen Core i7-13700K"],
    ["AMD Ryzen 7 5700G with Radeon Graphics", "Ryzen 7 5700G"],
    ["Unknown CPU", null],
    ["", null],
  ])("CPU %s → %s", (model, short) => expect(shortCpuName(model)).toBe(short));

  it.each([
    ["NVIDIA GeForce RTX 4070", "RTX 4070"],
    ["AMD Radeon RX 7800 XT", "RX 7800 XT"],
    ["Microsoft Basic Display Adapter", null],
    ["GPU info unavailable", null],
  ])("GPU %s → %s", (model, short) => expect(shortGpuName(model)).toBe(short));

  const known = "Держит все ядра {cpu} активными постоянно.";
  const generic = "Держит все ядра процессора активными постоянно.";
  it.each([
    [{ cpu: "Ryzen 7 7800X3D", gpu: null }, "Держит все ядра Ryzen 7 7800X3D активными постоянно."],
    [{ cpu: null, gpu: "RTX 4070" }, generic],
    [{ cpu: null, gpu: null }, generic],
  ])("substitutes %o", (names, text) => expect(fillHardware(known, generic, names)).toBe(text));

  it("needs every named model before it fills a text", () => {
    const both = "Для {cpu} + {gpu}";
    expect(fillHardware(both, "Для этой системы", { cpu: "Ryzen 5 7600X", gpu: "RTX 4070" })).toBe("Для Ryzen 5 7600X + RTX 4070");
    expect(fillHardware(both, "Для этой системы", { cpu: "Ryzen 5 7600X", gpu: null })).toBe("Для этой системы");
    expect(fillHardware("Видеокарта", "Видеокарта", { cpu: null, gpu: null })).toBe("Видеокарта");
  });

  it("takes the models from the analysis first, then the system description's gaming card", () => {
    const info = {
      cpu: { brand: "AMD Ryzen 5 7600X 6-Core Processor", cores: 6, logical_processors: 12, frequency_mhz: 4700 },
      gpus: [
        { model: "Microsoft Basic Display Adapter", vram_mb: null, driver_version: null },
        { model: "AMD Radeon(TM) Graphics", vram_mb: 512, driver_version: null },
        { model: "NVIDIA GeForce RTX 4070", vram_mb: 4095, driver_version: null },
      ],
      ram: { total_mb: 1, available_mb: 1 },
      os: { name: "Windows", version: "11 (22631)", arch: "x86_64" },
    } as SystemInfo;
    expect(machineNames(null, info)).toEqual({ cpu: "Ryzen 5 7600X", gpu: "RTX 4070" });
    const analysis = { cpu: { model: "AMD Ryzen 9 7950X3D 16-Core Processor" }, gpu: { model: "NVIDIA GeForce RTX 5090" } } as HardwareAnalysis;
    expect(machineNames(analysis, info)).toEqual({ cpu: "Ryzen 9 7950X3D", gpu: "RTX 5090" });
    expect(machineNames(null, null)).toEqual({ cpu: null, gpu: null });
  });
});
