import { RotateCcw } from "lucide-react";
import { NS } from "./texts";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { ChoiceGroup } from "../../components/ui/ChoiceGroup";
import { NumberBox, NumberSlider } from "../../components/ui/NumberBox";
import { currentLanguage } from "../../i18n";
import { formatValue, mousePreview } from "../../lib/autoexecBuilder";
import { DEFAULT_GAME_SETTINGS } from "../../lib/gameSettings";
import { convertSensitivity, mouseFigures } from "../../lib/settingsModel";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { CodeLines, Panel, SubTitle } from "./parts";

function Figure({ label, value, testId }: { label: string; value: string; testId?: string }) {
  return (
    <div className="rounded-md border bg-background/40 px-3 py-2">
      <div className="text-lg font-semibold tabular-nums" data-testid={testId}>
        {value}
      </div>
      <div className="text-[11px] text-muted-foreground">{label}</div>
    </div>
  );
}

export function MouseTab() {
  const { t } = useTranslation(NS);
  const mouse = useGameSettingsStore((s) => s.mouse);
  const setField = useGameSettingsStore((s) => s.setField);
  const [currentDpi, setCurrentDpi] = useState(() => Math.max(1, mouse.myDpi));
  const [newDpi, setNewDpi] = useState(400);
  const f = mouseFigures(mouse);
  const conv = convertSensitivity(mouse.sensitivity, currentDpi, newDpi);
  const set = (field: keyof typeof mouse & string) => (v: number) => setField("mouse", field, v);

  return (
    <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_minmax(0,1fr)]">
      <div className="space-y-4">
        <Panel
          title={t("mouse.title")}
          actions={
            <Button size="sm" variant="outline" onClick={() => useGameSettingsStore.setState({ mouse: { ...DEFAULT_GAME_SETTINGS.mouse } })}>
              <RotateCcw className="h-3.5 w-3.5" />
              {t("mouse.reset")}
            </Button>
          }
        >
          <NumberSlider label={t("mouse.sensitivity")} hint="sensitivity" value={mouse.sensitivity} min={0.1} max={10} step={0.05} onChange={set("sensitivity")} />
          <NumberSlider label={t("mouse.zoom")} hint="zoom_sensitivity_ratio_mouse" value={mouse.zoomSensitivity} min={0.5} max={2} step={0.05} onChange={set("zoomSensitivity")} />
          <SubTitle>{t("mouse.dpi")}</SubTitle>
          <div className="flex flex-wrap items-center gap-2">
            <ChoiceGroup label={t("mouse.dpi")} value={mouse.myDpi} onChange={set("myDpi")} options={[400, 800, 1000, 1600, 3200].map((v) => ({ value: v, label: String(v) }))} />
            <NumberBox label={t("mouse.dpi")} value={mouse.myDpi} min={100} max={32000} step={50} onChange={(v) => set("myDpi")(Math.max(1, v))} />
          </div>
          <p className="text-sm">
            {t("mouse.edpi")}: <span className="font-semibold tabular-nums" data-testid="edpi">{formatValue(Number(f.edpi.toFixed(2)))}</span>
          </p>
          <SubTitle>{t("mouse.pad")}</SubTitle>
          <NumberSlider label={t("mouse.padWidth")} value={mouse.mousepadWidthCm} min={10} max={200} step={1} onChange={set("mousepadWidthCm")} />
          <NumberSlider label={t("mouse.padHeight")} value={mouse.mousepadHeightCm} min={10} max={120} step={1} onChange={set("mousepadHeightCm")} />
        </Panel>
        <Panel title={t("mouse.calculator")}>
          <div className="grid grid-cols-3 gap-2">
            <Figure label="eDPI" value={formatValue(Number(f.edpi.toFixed(2)))} />
            <Figure label={t("mouse.cm360")} value={f.cmPer360.toFixed(1)} />
            <Figure label={t("mouse.cm360zoom")} value={f.zoomedCmPer360.toFixed(1)} />
          </div>
          <p className="text-sm" data-testid="turns">
            {t("mouse.turnsPrefix")}
            <span className="font-semibold">{f.turnsAcrossPad.toFixed(2)} x 360°</span>
            {t("mouse.turnsSuffix")}
          </p>
          <p className="text-sm">
            <span className="font-semibold">{t(`mouse.bands.${f.band}`)}</span>
            {" — "}
            <span className="text-muted-foreground">{t(`mouse.bands.${f.band}Text`)}</span>
          </p>
        </Panel>
        <Panel title={t("mouse.converter")}>
          <div className="flex flex-wrap items-end gap-3">
            <label className="text-xs">
              <span className="mb-1 block text-muted-foreground">{t("mouse.currentDpi")}</span>
              <NumberBox label={t("mouse.currentDpi")} value={currentDpi} min={1} max={32000} step={1} onChange={setCurrentDpi} />
            </label>
            <label className="text-xs">
              <span className="mb-1 block text-muted-foreground">{t("mouse.newDpi")}</span>
              <NumberBox label={t("mouse.newDpi")} value={newDpi} min={1} max={32000} step={1} onChange={setNewDpi} />
            </label>
            <div className="text-xs">
              <span className="mb-1 block text-muted-foreground">{t("mouse.newSensitivity")}</span>
              <span className="font-mono text-lg font-semibold" data-testid="converted">{formatValue(conv.sensitivity)}</span>
            </div>
          </div>
          {conv.outOfRange && <p className="text-xs text-danger">{conv.outOfRange === "low" ? t("mouse.tooLow") : t("mouse.tooHigh")}</p>}
          <Button
            size="sm"
            variant="primary"
            disabled={conv.outOfRange !== null}
            onClick={() => {
              setField("mouse", "sensitivity", conv.sensitivity);
              setField("mouse", "myDpi", newDpi);
              setCurrentDpi(newDpi);
            }}
          >
            {t("mouse.applyConversion", { sens: formatValue(conv.sensitivity), dpi: newDpi })}
          </Button>
        </Panel>
      </div>
      <Panel title={t("mouse.written")} text={t("mouse.writtenText")}>
        <CodeLines lines={mousePreview(mouse, currentLanguage())} testId="mouse-block" />
      </Panel>
    </div>
  );
}
