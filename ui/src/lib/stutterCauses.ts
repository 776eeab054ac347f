// Stutter causes as the session views show them: label, colour and advice per cause name.
import type { Lang } from "./language";

export interface CauseInfo {
  label: string;
  color: string;
  advice: string | null;
}

type CauseRow = { color: string; ru: { label: string; advice: string | null }; en: { label: string; advice: string | null } };

const CAUSES: Record<string, CauseRow> = {
  none: { color: "#6b7280", ru: { label: "Норма", advice: null }, en: { label: "Normal", advice: null } },
  cpu_spike: {
    color: "#f97316",
    ru: { label: "CPU spike", advice: "Процессор перегружен — закройте фоновые приложения, снизьте качество теней" },
    en: { label: "CPU spike", advice: "The processor is overloaded — close background applications and lower shadow quality" },
  },
  gpu_stall: {
    color: "#3b82f6",
    ru: { label: "GPU stall", advice: "Драйвер GPU завис или компилирует шейдер — обновите драйвер NVIDIA" },
    en: { label: "GPU stall", advice: "The GPU driver hung or is compiling a shader — update the NVIDIA driver" },
  },
  ssd_io_stall: {
    color: "#a855f7",
    ru: {
      label: "SSD I/O stall",
      advice: "Игра ждёт данных с диска. CPU и GPU простаивали. Причина: медленный SSD или SLC-кэш исчерпан",
    },
    en: {
      label: "SSD I/O stall",
      advice: "The game is waiting for the disk while CPU and GPU sit idle. Cause: a slow SSD or an exhausted SLC cache",
    },
  },
  pagefile_hit: {
    color: "#eab308",
    ru: {
      label: "Pagefile hit",
      advice: "RAM переполнена — Windows свапает страницы на диск. Закройте Chrome, Discord; рассмотрите апгрейд ОЗУ",
    },
    en: {
      label: "Pagefile hit",
      advice: "Memory is full — Windows is swapping pages to disk. Close Chrome and Discord; consider more RAM",
    },
  },
  nvme_thermal: {
    color: "#ef4444",
    ru: { label: "NVMe перегрев", advice: "NVMe накопитель перегрелся (>70°C) и снизил скорость. Установите радиатор на M.2 слот" },
    en: { label: "NVMe overheating", advice: "The NVMe drive overheated (>70°C) and slowed down. Fit a heatsink to the M.2 slot" },
  },
  thermal_cpu: {
    color: "#ef4444",
    ru: { label: "CPU перегрев", advice: "Процессор снизил частоту из-за перегрева. Замените термопасту, улучшите охлаждение" },
    en: { label: "CPU overheating", advice: "The processor lowered its clock because it overheated. Replace the thermal paste, improve cooling" },
  },
  thermal_gpu: {
    color: "#ef4444",
    ru: { label: "GPU перегрев", advice: "Видеокарта снизила частоты из-за перегрева. Почистите кулер, настройте кривую вентиляторов" },
    en: { label: "GPU overheating", advice: "The graphics card lowered its clocks because it overheated. Clean the cooler, tune the fan curve" },
  },
  vram_pressure: {
    color: "#8b5cf6",
    ru: { label: "VRAM pressure", advice: "VRAM переполнена — текстуры выгружаются в ОЗУ. Снизьте качество текстур, закройте Chrome" },
    en: { label: "VRAM pressure", advice: "Video memory is full — textures are moved out to RAM. Lower texture quality, close Chrome" },
  },
  starter: {
    color: "#06b6d4",
    ru: { label: "Стартер", advice: "Загрузка ассетов карты в начале матча. Норма при медленном SSD. Рассмотрите NVMe PCIe 4.0" },
    en: { label: "Loading stutter", advice: "Map assets loading at the start of a match. Normal on a slow SSD. Consider a PCIe 4.0 NVMe drive" },
  },
  os_background: {
    color: "#64748b",
    ru: { label: "Фон. I/O", advice: "Windows Defender или Update конкурирует с CS2 за диск. Добавьте CS2 в исключения Defender" },
    en: { label: "Background I/O", advice: "Windows Defender or Update competes with CS2 for the disk. Add CS2 to Defender's exclusions" },
  },
  os_jitter: {
    color: "#94a3b8",
    ru: { label: "OS jitter", advice: 'Системный джиттер (DPC-латентность, C-state). Включите план "Максимальная производительность"' },
    en: { label: "OS jitter", advice: 'System jitter (DPC latency, C-states). Switch to the "Ultimate Performance" power plan' },
  },
};

/** A cause's label, colour and advice; a name the table does not know shows as itself in grey. */
export function causeInfo(cause: string, lang: Lang): CauseInfo {
  const row = Object.prototype.hasOwnProperty.call(CAUSES, cause) ? CAUSES[cause] : undefined;
  if (!row) return { label: cause, color: "#6b7280", advice: null };
  return { color: row.color, ...row[lang] };
}

/** Causes other than "none" with a positive count, most frequent first (ties keep their order). */
export function rankedCauses(counts: Record<string, number>, limit = Infinity): [string, number][] {
  return Object.entries(counts)
    .filter(([cause, n]) => cause !== "none" && n > 0)
    .sort((a, b) => b[1] - a[1])
    .slice(0, limit);
}
