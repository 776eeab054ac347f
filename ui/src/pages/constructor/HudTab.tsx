import { useTranslation } from "react-i18next";
import { NS } from "./texts";
import { CrosshairPreview } from "../../components/CrosshairPreview";
import { ChoiceGroup } from "../../components/ui/ChoiceGroup";
import { NumberSlider } from "../../components/ui/NumberBox";
import { Switch } from "../../components/ui/Switch";
import { currentLanguage } from "../../i18n";
import { hudPreview } from "../../lib/autoexecBuilder";
import { HUD_COLORS, hudColor } from "../../lib/settingsModel";
import { useCrosshairStore } from "../../stores/crosshair";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { CodeLines, Panel } from "./parts";

export function HudTab() {
  const { t } = useTranslation(NS);
  const hud = useGameSettingsStore((s) => s.hud);
  const viewmodel = useGameSettingsStore((s) => s.viewmodel);
  const setField = useGameSettingsStore((s) => s.setField);
  const crosshair = useCrosshairStore((s) => s.params);
  const scene = useCrosshairStore((s) => s.background);
  const set = (field: keyof typeof hud & string) => (value: unknown) => setField("hud", field, value);
  const lines = [...hudPreview(hud, currentLanguage()).slice(0, 8), "..."];

  return (
    <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_minmax(0,1fr)]">
      <div className="space-y-4">
        <Panel title={t("hud.size")}>
          <NumberSlider label={t("hud.size")} hint="hud_scaling" value={hud.scale} min={0.5} max={0.95} step={0.05} onChange={set("scale")} />
        </Panel>
        <Panel title={t("hud.color", { n: hud.color })}>
          <ChoiceGroup
            label={t("hud.color", { n: hud.color })}
            value={hudColor(hud.color).value}
            onChange={set("color")}
            options={HUD_COLORS.map((c) => ({
              value: c.value,
              ariaLabel: c.label,
              label: <span className="block h-5 w-5 rounded-sm border border-black/30" style={{ background: c.hex }} />,
            }))}
          />
          <p className="text-xs text-muted-foreground" data-testid="hud-color-label">{hudColor(hud.color).label}</p>
        </Panel>
        <Panel title={t("hud.elements")}>
          <Switch
            label={t("hud.healthStyle")}
            description={hud.healthAmmoStyle === 0 ? t("hud.standard") : t("hud.compact")}
            checked={hud.healthAmmoStyle === 1}
            onChange={(on) => setField("hud", "healthAmmoStyle", on ? 1 : 0)}
          />
          <Switch label={t("hud.bomb")} checked={hud.showBombUnderRadar} onChange={set("showBombUnderRadar")} />
          <Switch label={t("hud.targetId")} checked={hud.showTargetId} onChange={set("showTargetId")} />
          <Switch label={t("hud.loadout")} checked={hud.showLoadout} onChange={set("showLoadout")} />
        </Panel>
        <Panel title={t("hud.radar")}>
          <NumberSlider label={t("hud.radarScale")} hint="cl_radar_scale" value={hud.radarScale} min={0.25} max={1} step={0.05} onChange={set("radarScale")} />
          <Switch label={t("hud.radarRotate")} checked={hud.radarRotate} onChange={set("radarRotate")} />
          <Switch label={t("hud.radarCentered")} checked={hud.radarAlwaysCentered} onChange={set("radarAlwaysCentered")} />
        </Panel>
      </div>
      <div className="space-y-4">
        <Panel title={t("hud.preview")}>
          <CrosshairPreview params={crosshair} viewmodel={viewmodel} hud={hud} scene={scene} label={t("hud.previewLabel")} />
        </Panel>
        <Panel title={t("hud.block")}>
          <CodeLines lines={lines} testId="hud-block" />
        </Panel>
      </div>
    </div>
  );
}
