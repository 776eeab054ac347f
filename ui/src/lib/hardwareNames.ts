// Texts that name a processor or a graphics card must name the user's own, or none at all:
// "{cpu}" / "{gpu}" in a text is filled with the machine's model when it is known, and the
// text's generic form is used when it is not.
import type { HardwareAnalysis, SystemInfo } from "./types";

export interface HardwareNames {
  cpu: string | null;
  gpu: string | null;
}

const CPU_NOISE = [
  "AMD ", "Intel(R) ", "Intel ", "(TM)", "(R)", " 6-Core Processor", " 8-Core Processor", " 12-Core Processor",
  " 16-Core Processor", " with Radeon Graphics",
];
const GPU_NOISE = ["NVIDIA GeForce ", "NVIDIA ", "AMD Radeon ", "(TM)", "(R)"];
// Names the sources give when they know nothing.
const UNKNOWN = /^(unknown|unknown cpu|unknown gpu|gpu info unavailable|cpu)$/i;
// Adapters that are not the card the game renders on.
const NOT_A_GPU = /microsoft|remote|parsec|basic display/i;

function strip(name: string, noise: string[]): string {
  let out = name;
  for (const n of noise) out = out.split(n).join(" ");
  return out.replace(/\s+/g, " ").trim();
}

/** "AMD Ryzen 7 7800X3D 8-Core Processor" → "Ryzen 7 7800X3D"; null for an unknown name. */
export function shortCpuName(model: string | null | undefined): string | null {
  if (!model || UNKNOWN.test(model.trim())) return null;
  const s = strip(model, CPU_NOISE);
  return s === "" ? null : s;
}

/** "NVIDIA GeForce RTX 4070" → "RTX 4070"; null for an unknown or virtual adapter. */
export function shortGpuName(model: string | null | undefined): string | null {
  if (!model || UNKNOWN.test(model.trim()) || NOT_A_GPU.test(model)) return null;
  const s = strip(model, GPU_NOISE);
  return s === "" ? null : s;
}

/** The machine's models: the hardware analysis first (it picked the gaming card), then the system description. */
export function machineNames(analysis: HardwareAnalysis | null, info: SystemInfo | null): HardwareNames {
  const cpu = shortCpuName(analysis?.cpu.model) ?? shortCpuName(info?.cpu.brand);
  let gpu = analysis?.gpu ? shortGpuName(analysis.gpu.model) : null;
  if (!gpu && info) {
    const names = info.gpus.map((g) => shortGpuName(g.model)).filter((n): n is string => n !== null);
    gpu = names.find((n) => /rtx|gtx|rx |arc /i.test(n)) ?? names[0] ?? null;
  }
  return { cpu, gpu };
}

/**
 * `known` with its "{cpu}" and "{gpu}" filled in when every model it names is known; otherwise
 * `generic`, the same sentence with a plain word ("процессора", "видеокарты") in their place.
 */
export function fillHardware(known: string, generic: string, names: HardwareNames): string {
  const needsCpu = known.includes("{cpu}");
  const needsGpu = known.includes("{gpu}");
  if ((needsCpu && !names.cpu) || (needsGpu && !names.gpu)) return generic;
  return known.split("{cpu}").join(names.cpu ?? "").split("{gpu}").join(names.gpu ?? "");
}
