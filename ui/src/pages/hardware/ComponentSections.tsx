import { Cpu, HardDrive, MemoryStick, MonitorCog } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/Badge";
import { cn } from "../../components/ui/cn";
import { Section } from "../../components/ui/Section";
import {
  approxCl, boostBar, boostTone, diskTempTone, fabricOneToOne, healthTone, interfaceTone, latencyGrade, moduleSpeedOk,
  systemDriveNote, textLang, trimCpuModel, trimGpuModel, vramStatus, xmpOn, type Tone,
} from "../../lib/hardwareReport";
import type { CpuProfile, GpuProfile, RamAnalysis, StorageDevice } from "../../lib/types";
import { Field, StatusLine, toneBg, toneText } from "./parts";

const NS = "hardware";

export function CpuSection({ cpu }: { cpu: CpuProfile }) {
  const { t } = useTranslation(NS);
  const tone = boostTone(cpu.boost_deficit_mhz);
  const bar = boostBar(cpu);
  return (
    <Section icon={<Cpu className="h-4 w-4" />} title={t("cpuTitle")} id="hw-cpu">
      <dl className="grid gap-2 sm:grid-cols-2">
        <Field label={t("model")}>
          <span className="selectable">{trimCpuModel(cpu.model)}</span>
        </Field>
        <Field label={t("architecture")}>{cpu.architecture}</Field>
        <Field label={t("coresThreads")}>{t("coresValue", { cores: cpu.cores, logical: cpu.logical })}</Field>
        <Field
          label={t("currentMax")}
          tone={tone}
          sub={cpu.expected_boost_mhz > 0 ? t("expected", { n: cpu.expected_boost_mhz }) : undefined}
        >
          {t("mhz", { n: cpu.current_max_clock_mhz })}
        </Field>
      </dl>
      {bar && (
        <div className="mt-3">
          <div
            className="h-2 overflow-hidden rounded-full bg-muted"
            role="progressbar"
            aria-label={t("currentMax")}
            aria-valuemin={0}
            aria-valuemax={110}
            aria-valuenow={Math.round(Math.max(0, bar.percent))}
          >
            <div
              className={cn("h-full rounded-full", toneBg[bar.tone])}
              style={{ width: `${(Math.max(0, bar.percent) / 110) * 100}%` }}
            />
          </div>
          <div className="mt-1 flex justify-between text-[11px] text-muted-foreground tabular-nums">
            <span>{t("barBase", { n: cpu.base_clock_mhz })}</span>
            <span className={toneText[bar.tone]}>{t("barCurrent", { n: cpu.current_max_clock_mhz })}</span>
            <span>{t("barBoost", { n: cpu.expected_boost_mhz })}</span>
          </div>
        </div>
      )}
      <StatusLine tone={tone === "good" ? "good" : tone}>
        {tone === "good" ? t("boostOk") : t("boostLow", { n: Math.abs(cpu.boost_deficit_mhz) })}
      </StatusLine>
      {cpu.is_x3d && (
        <div className="mt-3 rounded-md border border-primary/30 bg-primary/5 px-3 py-2 text-sm">
          <div className="font-semibold text-primary">{t("x3dTitle")}</div>
          <p className="mt-1 text-muted-foreground" lang={textLang(cpu.x3d_chiplet_layout)}>
            {cpu.x3d_chiplet_layout}
          </p>
          {cpu.x3d_advice.length > 0 && (
            <ul className="mt-1 list-disc space-y-0.5 pl-5 text-xs" lang="ru">
              {cpu.x3d_advice.slice(0, 4).map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
          )}
        </div>
      )}
      <p className="mt-3 text-sm text-muted-foreground">
        {t("recommendedRam")}
        <span className="font-semibold text-foreground">
          {cpu.recommended_ram_gen}-{cpu.recommended_ram_mhz}
        </span>
      </p>
    </Section>
  );
}

export function RamSection({ ram }: { ram: RamAnalysis }) {
  const { t } = useTranslation(NS);
  const on = xmpOn(ram);
  const dualOk = ram.channel_mode === "Dual" || ram.channel_mode === "Quad";
  const grade = latencyGrade(ram.access_latency_ns);
  const cl = approxCl(ram.access_latency_ns, ram.running_mhz);
  return (
    <Section icon={<MemoryStick className="h-4 w-4" />} title={t("ramTitle")} id="hw-ram">
      <dl className="grid gap-2 sm:grid-cols-2">
        <Field label={t("capacity")}>{t("capacityValue", { gb: Math.floor(ram.total_mb / 1024), type: ram.mem_type })}</Field>
        <Field label={t("mode")} tone={dualOk ? "good" : "bad"} sub={ram.channel_mode === "Single" ? t("singleLoss") : undefined}>
          {ram.channel_mode}
        </Field>
        <Field
          label={t("currentSpeed")}
          sub={ram.xmp_rated_mhz > ram.running_mhz + 100 ? t("rated", { n: ram.xmp_rated_mhz }) : undefined}
        >
          {t("mhz", { n: ram.running_mhz })}
        </Field>
        <Field label={t("xmp")} tone={on ? "good" : "bad"}>
          {on ? t("xmpOnLabel") : t("xmpOffLabel")}
        </Field>
        <Field
          label={t("latency")}
          tone={grade === "excellent" ? "good" : grade === "normal" ? "neutral" : "warn"}
          sub={cl !== null ? `~CL${cl} · ${t(`latencyGrade.${grade}`)}` : t(`latencyGrade.${grade}`)}
        >
          {t("latencyValue", { n: ram.access_latency_ns.toFixed(1) })}
        </Field>
        {ram.fabric_ratio !== "N/A" && (
          <Field label={t("fabric")} tone={fabricOneToOne(ram.fabric_ratio) ? "good" : "warn"} sub={<span lang={textLang(ram.fabric_ratio)}>{ram.fabric_ratio}</span>}>
            {fabricOneToOne(ram.fabric_ratio) ? t("fabricGood") : t("fabricBad")}
          </Field>
        )}
      </dl>
      <StatusLine tone={on ? "good" : "bad"}>
        {on ? t("xmpActiveLine") : t("xmpOffLine", { running: ram.running_mhz, rated: ram.xmp_rated_mhz })}
      </StatusLine>
      {ram.modules.length > 0 && (
        <div className="mt-3">
          <div className="text-[11px] uppercase tracking-wider text-muted-foreground">{t("slots")}</div>
          <ul className="mt-1 divide-y divide-border/60 rounded-md border text-sm">
            {ram.modules.map((m, i) => (
              <li key={`${m.slot}-${i}`} className="flex flex-wrap items-center gap-x-3 gap-y-0.5 px-3 py-1.5">
                <span className="font-mono text-xs">{m.slot}</span>
                <span>{t("moduleSize", { gb: Math.floor(m.size_mb / 1024) })}</span>
                <span className="text-muted-foreground">{m.mem_type}</span>
                <span className={toneText[moduleSpeedOk(m) ? "good" : "warn"]}>{t("moduleMhz", { n: m.configured_mhz })}</span>
                {m.manufacturer !== "Unknown" && <span className="text-muted-foreground">{m.manufacturer}</span>}
              </li>
            ))}
          </ul>
        </div>
      )}
    </Section>
  );
}

const healthKey = (h: string) => (h === "Good" ? "good" : h === "Warning" ? "warning" : "critical");

export function StorageSection({ storage }: { storage: StorageDevice[] }) {
  const { t } = useTranslation(NS);
  return (
    <Section icon={<HardDrive className="h-4 w-4" />} title={t("storageTitle")} id="hw-storage">
      {storage.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t("noDrives")}</p>
      ) : (
        <ul className="space-y-2">
          {storage.map((d, i) => {
            const note = d.is_system_drive ? systemDriveNote(d.interface) : null;
            const noteTone: Tone = note === "nvme" ? "good" : note === "sata" ? "warn" : "bad";
            return (
              <li key={`${d.model}-${i}`} className="rounded-md border bg-background/40 px-3 py-2 text-sm">
                <div className="flex flex-wrap items-center gap-x-3 gap-y-1">
                  <span className="selectable font-semibold">{d.model}</span>
                  <span className={toneText[interfaceTone(d.interface)]}>{d.interface}</span>
                  <span className="text-muted-foreground">{t("sizeGb", { n: d.size_gb })}</span>
                  {d.is_system_drive && <Badge tone="primary">{t("systemDrive")}</Badge>}
                  <span className={toneText[healthTone(d.health)]}>{t(`health.${healthKey(d.health)}`)}</span>
                  {d.temp_celsius !== null && (
                    <span className={toneText[diskTempTone(d.temp_celsius)]}>{Math.round(d.temp_celsius)}°C</span>
                  )}
                </div>
                {note && <p className={cn("mt-1 text-xs font-medium", toneText[noteTone])}>{t(`driveNote.${note}`)}</p>}
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}

export function GpuSection({ gpu }: { gpu: GpuProfile }) {
  const { t } = useTranslation(NS);
  const status = vramStatus(gpu);
  const vramTone: Tone = gpu.vram_ok_for_cs2 ? (gpu.vram_mb >= 8192 ? "good" : "neutral") : "warn";
  return (
    <Section icon={<MonitorCog className="h-4 w-4" />} title={t("gpuTitle")} id="hw-gpu">
      <dl className="grid gap-2 sm:grid-cols-2">
        <Field label={t("model")}>
          <span className="selectable">{trimGpuModel(gpu.model)}</span>
        </Field>
        <Field label={t("vram")} tone={vramTone} sub={gpu.vram_ok_for_cs2 ? undefined : t("vramMin")}>
          {gpu.vram_mb > 0 && <>{t("vramValue", { gb: Math.floor(gpu.vram_mb / 1024) })} (</>}
          <span lang={textLang(gpu.vram_tier)}>{gpu.vram_tier}</span>
          {gpu.vram_mb > 0 && ")"}
        </Field>
        <Field label={t("driver")}>{gpu.driver_version || "—"}</Field>
      </dl>
      <StatusLine tone={status.tone === "neutral" ? "good" : status.tone}>{t(`vramLine.${status.line}`)}</StatusLine>
    </Section>
  );
}
