import { Copy, Crosshair, Loader2, MousePointer2, Save, Terminal } from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { AutoexecPreviewDialog } from "../../components/AutoexecPreviewDialog";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { ChoiceGroup } from "../../components/ui/ChoiceGroup";
import { cn } from "../../components/ui/cn";
import { Dialog } from "../../components/ui/Dialog";
import { api, shell } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { compareWithPro, crosshairKnown, proAutoexecLines, proCrosshairCopyLines, proCrosshairParams } from "../../lib/proConfig";
import { convertSensitivity, UPDATED_NOTE_PREFIX, type ProPlayer } from "../../lib/proPlayers";
import { PRO_SITE_NAME } from "../../lib/proSite";
import { notify } from "../../lib/toast";
import { useCrosshairStore } from "../../stores/crosshair";
import { useGameStore } from "../../stores/game";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { CrosshairThumb } from "./CrosshairThumb";
import { Flag } from "./Flag";

const BACKGROUNDS = ["#C4A265", "#7A4B2A", "#5a5a5a", "#8B7355", "#4A6741"];
const DPI_CHOICES = [400, 800, 1000, 1600, 3200];

function Block({ icon, title, actions, children }: { icon: ReactNode; title: ReactNode; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-lg border bg-background/30 p-4">
      <header className="mb-3 flex flex-wrap items-center gap-2">
        <span className="text-primary" aria-hidden="true">
          {icon}
        </span>
        <h3 className="flex-1 text-sm font-semibold">{title}</h3>
        {actions}
      </header>
      {children}
    </section>
  );
}

function Rows({ rows }: { rows: [string, ReactNode][] }) {
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-xs">
      {rows.map(([label, value]) => (
        <div key={label} className="contents">
          <dt className="text-muted-foreground">{label}</dt>
          <dd className="font-mono font-medium">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

const orDash = (v: ReactNode) => (v === null || v === undefined || v === "" ? "—" : v);

export function PlayerDetail({ player, onClose }: { player: ProPlayer; onClose: () => void }) {
  const { t, i18n } = useTranslation("pros");
  const lang = i18n.language === "en" ? "en" : "ru";
  const detection = useGameStore((s) => s.detection);
  const cfgPath = detection?.found ? detection.cfg_path : null;
  const settings = useGameSettingsStore();
  const yourCrosshair = useCrosshairStore((s) => s.params);
  const [background, setBackground] = useState(2);
  const [dpi, setDpi] = useState(settings.mouse.myDpi);
  const [previewOpen, setPreviewOpen] = useState(false);
  const [writing, setWriting] = useState(false);
  useEffect(() => setDpi(useGameSettingsStore.getState().mouse.myDpi), [player.id]);

  const c = player.crosshair;
  const known = crosshairKnown(c);
  const params = known ? proCrosshairParams(c) : null;
  const m = player.mouse;
  const v = player.video;
  const proEdpi = m.dpi !== null && m.sensitivity !== null ? Math.round(m.dpi * m.sensitivity) : null;
  const converted = m.dpi !== null && m.sensitivity !== null ? convertSensitivity(m.dpi, m.sensitivity, dpi) : null;
  const outOfRange = converted === null ? null : converted < 0.1 ? "low" : converted > 10 ? "high" : null;
  const colours = t("detail.colours", { returnObjects: true }) as string[];
  const onOff = (b: boolean | null) => (b === null ? "—" : b ? t("detail.on") : t("detail.off"));
  const yesNo = (b: boolean | null) => (b === null ? "—" : b ? t("detail.on") : t("detail.off"));

  const comparison = useMemo(
    () =>
      compareWithPro(
        {
          sensitivity: settings.mouse.sensitivity, dpi: settings.mouse.myDpi, resWidth: settings.video.resWidth,
          resHeight: settings.video.resHeight, crosshair: yourCrosshair,
        },
        player,
      ),
    [settings.mouse.sensitivity, settings.mouse.myDpi, settings.video.resWidth, settings.video.resHeight, yourCrosshair, player],
  );
  const lines = useMemo(() => proAutoexecLines(player, lang), [player, lang]);
  // Written as it stands: the blocked commands are comments already, so nothing is filtered out.
  const previewResult = useMemo(
    () => ({
      lines,
      warnings: [],
      skipped: lines
        .filter((l) => l.startsWith("// skipped "))
        .map((l) => {
          const [, status, command] = /^\/\/ skipped (\S+): (\S+)/.exec(l)!;
          return { command, status: status as "legacy" | "workshop_unsafe" | "removed" };
        }),
    }),
    [lines],
  );

  const copy = async (text: string, done: string) => {
    try {
      await shell.copyText(text);
      notify.success(done);
    } catch (e) {
      notify.error(errorText(e));
    }
  };

  const crosshairToConstructor = () => {
    useCrosshairStore.getState().setParams(proCrosshairParams(c));
    notify.success(t("detail.crosshairLoaded", { name: player.name }));
  };

  const mouseToConstructor = () => {
    if (converted === null || outOfRange) return;
    const set = useGameSettingsStore.getState().setField;
    set("mouse", "sensitivity", converted);
    if (m.zoomSensitivity !== null) set("mouse", "zoomSensitivity", m.zoomSensitivity);
    if (m.rawInput !== null) set("mouse", "rawInput", m.rawInput);
    if (m.mouseAccel !== null) set("mouse", "mouseAccel", m.mouseAccel);
    set("mouse", "myDpi", dpi);
    notify.success(t("detail.mouseApplied", { name: player.name, sens: converted, dpi }));
  };

  const applyConfig = () => {
    if (!cfgPath) {
      notify.error(t("detail.noGame"));
      return;
    }
    setPreviewOpen(true);
  };

  const write = async () => {
    if (!cfgPath) {
      notify.error(t("detail.noGame"));
      return;
    }
    setWriting(true);
    try {
      const path = await api.writeAutoexec(cfgPath, lines);
      notify.success(t("detail.written", { name: player.name, path }));
      setPreviewOpen(false);
    } catch (e) {
      notify.error(errorText(e));
    } finally {
      setWriting(false);
    }
  };

  const note = (n: string) => (n.startsWith(UPDATED_NOTE_PREFIX) ? t("detail.updatedFrom") + n.slice(UPDATED_NOTE_PREFIX.length) : n);

  return (
    <>
      <Dialog
        open
        onOpenChange={(open) => !open && onClose()}
        closeLabel={t("detail.close")}
        className="w-[min(880px,94vw)]"
        title={
          <span className="flex flex-wrap items-center gap-2">
            <Flag country={player.country} />
            <span>{player.name}</span>
            <Badge tone="primary" className="[.light_&]:text-foreground">{player.role}</Badge>
            {player.settingsUpdatedAt && <Badge tone="success" className="[.light_&]:text-foreground">{PRO_SITE_NAME}</Badge>}
          </span>
        }
        description={`${player.realName} · ${player.team} · ${player.rating2024 !== null ? player.rating2024.toFixed(2) : "—"} HLTV`}
      >
        <div className="grid gap-4 md:grid-cols-2">
          <Block
            icon={<Crosshair className="h-4 w-4" />}
            title={t("detail.crosshair")}
            actions={
              <>
                <Button size="sm" variant="outline" disabled={!known} onClick={() => void copy(proCrosshairCopyLines(c).join("\n"), t("detail.cvarsCopied"))}>
                  <Copy className="h-3.5 w-3.5" />
                  {t("detail.copyCvars")}
                </Button>
                <Button size="sm" variant="outline" disabled={!known} onClick={crosshairToConstructor}>
                  {t("detail.toConstructor")}
                </Button>
              </>
            }
          >
            <div className="flex gap-4">
              <div className="flex flex-col items-center gap-2">
                <CrosshairThumb params={params} size={100} background={BACKGROUNDS[background]} label={t("detail.crosshair")} />
                <ChoiceGroup
                  label={t("detail.crosshair")}
                  value={background}
                  onChange={setBackground}
                  className="gap-1"
                  itemClassName="!min-h-0 h-5 w-5 !p-0"
                  options={BACKGROUNDS.map((bg, i) => ({
                    value: i,
                    ariaLabel: t("detail.background", { n: i + 1 }),
                    label: <span className="block h-3.5 w-3.5 rounded-sm" style={{ backgroundColor: bg }} />,
                  }))}
                />
              </div>
              <Rows
                rows={[
                  [t("detail.style"), orDash(c.style)],
                  [t("detail.size"), orDash(c.size)],
                  [t("detail.gap"), orDash(c.gap)],
                  [t("detail.thickness"), orDash(c.thickness)],
                  [t("detail.dot"), onOff(c.dot)],
                  [t("detail.colour"), c.color === null ? "—" : (colours[c.color] ?? String(c.color))],
                  [t("detail.alpha"), c.useAlpha ? orDash(c.alpha) : "—"],
                  [t("detail.outline"), onOff(c.outline)],
                ]}
              />
            </div>
            {!known && <p className="mt-3 text-xs text-muted-foreground">{t("detail.needsRefresh", { site: PRO_SITE_NAME })}</p>}
          </Block>

          <Block icon={<MousePointer2 className="h-4 w-4" />} title={t("detail.mouse")}>
            <Rows
              rows={[
                [t("detail.dpi"), orDash(m.dpi)],
                [t("detail.sensitivity"), orDash(m.sensitivity)],
                [t("detail.edpi"), orDash(proEdpi)],
                [t("detail.zoomSens"), orDash(m.zoomSensitivity)],
                [t("detail.pollingRate"), m.pollingRate === null ? "—" : t("detail.hz", { n: m.pollingRate })],
                [t("detail.rawInput"), yesNo(m.rawInput)],
              ]}
            />
            {proEdpi !== null && (
              <div className="mt-4 border-t pt-3">
                <div className="mb-2 text-xs font-semibold">{t("detail.convertTitle")}</div>
                <div className="flex flex-wrap items-center gap-2">
                  <ChoiceGroup
                    label={t("detail.yourDpi")}
                    value={DPI_CHOICES.includes(dpi) ? dpi : null}
                    onChange={setDpi}
                    options={DPI_CHOICES.map((d) => ({ value: d, label: d }))}
                  />
                  <label className="flex items-center gap-1.5 text-xs">
                    <span className="sr-only">{t("detail.yourDpi")}</span>
                    <input
                      type="number"
                      min={100}
                      max={32000}
                      step={100}
                      value={dpi}
                      onChange={(e) => {
                        const n = Number(e.target.value);
                        if (Number.isFinite(n) && n > 0) setDpi(Math.min(32000, n));
                      }}
                      className="h-8 w-24 rounded-md border bg-background px-2 font-mono text-xs focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
                    />
                  </label>
                </div>
                <div className="mt-2 font-mono text-xs" data-testid="dpi-conversion">
                  <div className="text-muted-foreground">{t("detail.proLine", { dpi: m.dpi, sens: m.sensitivity })}</div>
                  <div>
                    {t("detail.yourLine", { dpi })} <span className="font-bold text-foreground">{converted}</span>{" "}
                    <span className="text-muted-foreground">{t("detail.edpiLine", { edpi: proEdpi })}</span>
                  </div>
                  {outOfRange && <div className="mt-1 text-danger">{t(outOfRange === "low" ? "detail.tooLow" : "detail.tooHigh")}</div>}
                </div>
                <Button size="sm" variant="outline" className="mt-2" disabled={outOfRange !== null} onClick={mouseToConstructor}>
                  {t("detail.applyMouse")}
                </Button>
              </div>
            )}
          </Block>

          <Block icon={<Terminal className="h-4 w-4" />} title={t("detail.video")}>
            <Rows
              rows={[
                [t("detail.resolution"), v.resolutionW !== null && v.resolutionH !== null ? `${v.resolutionW}×${v.resolutionH}` : "—"],
                [t("detail.aspect"), orDash(v.aspectRatio)],
                [t("detail.mode"), orDash(v.displayMode)],
                ...(v.scalingMode ? ([[t("detail.scaling"), v.scalingMode]] as [string, ReactNode][]) : []),
                [t("detail.shadows"), orDash(v.shadows)],
                [t("detail.textures"), orDash(v.textures)],
                [t("detail.msaa"), yesNo(v.msaa)],
                [t("detail.vsync"), yesNo(v.vsync)],
              ]}
            />
          </Block>

          <Block icon={<Terminal className="h-4 w-4" />} title={t("detail.compare", { name: player.name })}>
            <table className="w-full text-xs">
              <thead>
                <tr className="text-muted-foreground">
                  <th className="py-1 text-left font-normal" />
                  <th className="py-1 text-right font-normal">{t("detail.you")}</th>
                  <th className="py-1 text-right font-normal">{player.name}</th>
                </tr>
              </thead>
              <tbody>
                {comparison.map((r) => (
                  <tr key={r.id} className={cn(r.different && "bg-accent/10")} data-different={r.different}>
                    <td className="py-1 pl-1">{t(`detail.rows.${r.id}`)}</td>
                    <td className="py-1 text-right font-mono">{r.yours}</td>
                    <td className={cn("py-1 pr-1 text-right font-mono", r.different && "font-bold")}>{r.pro}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </Block>

          {player.launch && (
            <Block
              icon={<Terminal className="h-4 w-4" />}
              title={t("detail.launch")}
              actions={
                <Button size="icon" variant="ghost" aria-label={t("detail.copyLaunch")} onClick={() => void copy(player.launch!, t("detail.launchCopied"))}>
                  <Copy className="h-4 w-4" />
                </Button>
              }
            >
              <code className="selectable break-all font-mono text-xs">{player.launch}</code>
            </Block>
          )}

          {player.notable.length > 0 && (
            <Block icon={<Terminal className="h-4 w-4" />} title={t("detail.notable")}>
              <ul className="list-disc pl-4 text-xs">
                {player.notable.map((n) => (
                  <li key={n}>{note(n)}</li>
                ))}
              </ul>
            </Block>
          )}
        </div>

        <div className="mt-4 flex flex-col items-start gap-1 border-t pt-4">
          <Button variant="primary" disabled={writing || !known} onClick={applyConfig}>
            {writing ? <Loader2 className="h-4 w-4 animate-spin" /> : <Save className="h-4 w-4" />}
            {writing ? t("detail.writing") : t("detail.applyConfig", { name: player.name })}
          </Button>
          <p className="text-[11px] text-muted-foreground">{t("detail.applyHint")}</p>
        </div>
      </Dialog>
      <AutoexecPreviewDialog
        open={previewOpen}
        onOpenChange={setPreviewOpen}
        result={previewResult}
        cfgPath={cfgPath}
        writing={writing}
        onConfirm={() => void write()}
      />
    </>
  );
}
