import * as Collapsible from "@radix-ui/react-collapsible";
import { NS } from "./texts";
import { ChevronDown, Copy, Plus, RotateCcw, Trash2 } from "lucide-react";
import { memo, useState, useSyncExternalStore, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { CrosshairPreview, CrosshairThumbnail } from "../../components/CrosshairPreview";
import { Button } from "../../components/ui/Button";
import { ChoiceGroup } from "../../components/ui/ChoiceGroup";
import { NumberSlider } from "../../components/ui/NumberBox";
import { Switch } from "../../components/ui/Switch";
import { cn } from "../../components/ui/cn";
import { shell } from "../../lib/client";
import { CROSSHAIR_PRESETS, crosshairAdvice, DEFAULT_CROSSHAIR, type CrosshairParams } from "../../lib/crosshair";
import { decodeCrosshair, encodeCrosshair } from "../../lib/crosshairCode";
import { ASPECT_MODES, aspectMode, SCENES, type AspectModeId } from "../../lib/crosshairPreview";
import { formatValue } from "../../lib/autoexecBuilder";
import { notify } from "../../lib/toast";
import { useCrosshairStore } from "../../stores/crosshair";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { SubTitle } from "./parts";

// Magnified so a 40-pixel button still shows the shape.
const THUMB_UNIT = 3;
const QUICK_STYLES = [
  { label: "Static", style: 4 },
  { label: "Dynamic", style: 3 },
  { label: "Default", style: 1 },
  { label: "Classic+", style: 5 },
];
// The last word of each style's name.
const STYLE_NAMES = ["Default", "Static", "Classic", "Dynamic", "Static", "+"];
const SWATCHES = [
  { value: 0, key: "red", hex: "#FF0000" },
  { value: 1, key: "green", hex: "#00FF00" },
  { value: 2, key: "yellow", hex: "#FFFF00" },
  { value: 3, key: "blue", hex: "#0000FF" },
  { value: 4, key: "cyan", hex: "#00FFFF" },
  { value: 5, key: "custom", hex: "#FF8C00" },
];

// The preview panel gets its own column only on wide windows (Tailwind's 2xl).
const WIDE = "(min-width: 1536px)";
function useWide(): boolean {
  return useSyncExternalStore(
    (notify) => {
      const q = window.matchMedia(WIDE);
      q.addEventListener("change", notify);
      return () => q.removeEventListener("change", notify);
    },
    () => window.matchMedia(WIDE).matches,
  );
}

/** A panel that folds away; the header button toggles it. */
function FoldingPanel({ title, text, children, className }: { title: string; text: string; children: ReactNode; className?: string }) {
  const { t } = useTranslation(NS);
  const [open, setOpen] = useState(true);
  return (
    <Collapsible.Root open={open} onOpenChange={setOpen} className={cn("panel p-4", className)}>
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="text-sm font-semibold">{title}</h3>
          <p className="text-xs text-muted-foreground">{text}</p>
        </div>
        <Collapsible.Trigger asChild>
          <Button size="icon" variant="ghost" aria-label={open ? t("common.collapse") : t("common.expand")}>
            <ChevronDown className={cn("h-4 w-4 transition-transform", open && "rotate-180")} />
          </Button>
        </Collapsible.Trigger>
      </div>
      <Collapsible.Content className="mt-3 space-y-3">{children}</Collapsible.Content>
    </Collapsible.Root>
  );
}

export function CrosshairTab() {
  const { t } = useTranslation(NS);
  const params = useCrosshairStore((s) => s.params);
  const setParam = useCrosshairStore((s) => s.setParam);
  const setParams = useCrosshairStore((s) => s.setParams);
  const scene = useCrosshairStore((s) => s.background);
  const setScene = useCrosshairStore((s) => s.setBackground);
  const viewmodel = useGameSettingsStore((s) => s.viewmodel);
  const hud = useGameSettingsStore((s) => s.hud);

  const [advanced, setAdvanced] = useState(false);
  const [modeId, setModeId] = useState<AspectModeId>("native");
  const [resolution, setResolution] = useState("1920×1080");
  const [showWeapon, setShowWeapon] = useState(true);
  const [showHud, setShowHud] = useState(true);
  const [code, setCode] = useState("");
  const [codeError, setCodeError] = useState(false);
  const wide = useWide();
  const mode = aspectMode(modeId);
  const shareCode = encodeCrosshair(params);
  const advice = crosshairAdvice(params);

  const set = <K extends keyof CrosshairParams>(key: K) => (value: CrosshairParams[K]) => setParam(key, value);
  const importCode = () => {
    const decoded = decodeCrosshair(code);
    if (!decoded) {
      setCodeError(true);
      return;
    }
    setCodeError(false);
    setParams(decoded);
    notify.success(t("toast.imported"));
  };
  const copyCode = async () => {
    try {
      await shell.copyText(shareCode);
      notify.success(t("toast.codeCopied"));
    } catch (e) {
      notify.error(String(e));
    }
  };

  const settings = (
    <FoldingPanel title={t("crosshair.panelTitle")} text={t("crosshair.panelText")}>
      <ChoiceGroup
        label={t("crosshair.mode")}
        value={advanced ? "advanced" : "simple"}
        onChange={(v) => setAdvanced(v === "advanced")}
        options={[
          { value: "simple", label: t("crosshair.simple") },
          { value: "advanced", label: t("crosshair.advanced") },
        ]}
      />
      <SubTitle>{t("crosshair.shape")}</SubTitle>
      <ChoiceGroup
        label={t("crosshair.shape")}
        value={QUICK_STYLES.some((q) => q.style === params.style) ? params.style : null}
        onChange={set("style")}
        options={QUICK_STYLES.map((q) => ({ value: q.style, label: q.label, sub: t("crosshair.styleN", { n: q.style }) }))}
      />
      {advanced && (
        <ChoiceGroup
          label={t("crosshair.allStyles")}
          value={params.style}
          onChange={set("style")}
          options={STYLE_NAMES.map((name, n) => ({ value: n, label: `${n}: ${name}` }))}
        />
      )}
      <SubTitle>{t("crosshair.geometry")}</SubTitle>
      <NumberSlider label={t("crosshair.size")} hint="cl_crosshairsize" value={params.size} min={0} max={10} step={0.5} onChange={set("size")} />
      <NumberSlider label={t("crosshair.gap")} hint="cl_crosshairgap" value={params.gap} min={-10} max={10} step={0.5} onChange={set("gap")} />
      <NumberSlider label={t("crosshair.thickness")} hint="cl_crosshairthickness" value={params.thickness} min={0} max={5} step={0.5} onChange={set("thickness")} />
      <SubTitle>{t("crosshair.readability")}</SubTitle>
      <Switch label={t("crosshair.dot")} checked={params.dot} onChange={set("dot")} />
      <Switch label={t("crosshair.tStyle")} description={t("crosshair.tStyleText")} checked={params.tStyle} onChange={set("tStyle")} />
      <Switch label={t("crosshair.outline")} checked={params.outline} onChange={set("outline")} />
      {params.outline && (
        <NumberSlider label={t("crosshair.outlineThickness")} value={params.outlineThickness} min={0} max={3} step={0.5} onChange={set("outlineThickness")} />
      )}
      {advanced && (
        <>
          <Switch label={t("crosshair.useAlpha")} checked={params.useAlpha} onChange={set("useAlpha")} />
          <NumberSlider label={t("crosshair.alpha")} hint="cl_crosshairalpha" value={params.alpha} min={0} max={255} step={1} onChange={set("alpha")} />
        </>
      )}
      <SubTitle>{t("crosshair.color")}</SubTitle>
      <ChoiceGroup
        label={t("crosshair.color")}
        value={params.color}
        onChange={(v) => setParams(v === 5 ? { ...params, color: 5, colorR: 255, colorG: 140, colorB: 0 } : { ...params, color: v })}
        options={SWATCHES.map((s) => ({
          value: s.value,
          ariaLabel: t(`crosshair.colors.${s.key}`),
          label: (
            <span className="flex items-center gap-1.5">
              <span className="h-3.5 w-3.5 rounded-sm border border-black/30" style={{ background: s.hex }} />
              {t(`crosshair.colors.${s.key}`)}
            </span>
          ),
        }))}
      />
      <Button size="sm" variant="outline" onClick={() => setParams({ ...DEFAULT_CROSSHAIR })}>
        <RotateCcw className="h-3.5 w-3.5" />
        {t("crosshair.reset")}
      </Button>
    </FoldingPanel>
  );

  const currentConfig: [string, number | boolean][] = [
    ["cl_crosshairstyle", params.style],
    ["cl_crosshairsize", params.size],
    ["cl_crosshairgap", params.gap],
    ["cl_crosshairthickness", params.thickness],
    ["cl_crosshairalpha", params.alpha],
    ["cl_crosshairdot", params.dot],
    ["cl_crosshair_drawoutline", params.outline],
    ["cl_crosshair_t", params.tStyle],
  ];

  const previewPanel = (
    <FoldingPanel title={t("preview.title")} text={t("preview.text")}>
      <SubTitle>{t("preview.aspect")}</SubTitle>
      <ChoiceGroup
        label={t("preview.aspect")}
        value={modeId}
        onChange={(id) => {
          setModeId(id);
          setResolution(aspectMode(id).resolutions[1]);
        }}
        options={ASPECT_MODES.map((m) => ({ value: m.id, label: m.label }))}
      />
      <p className="text-xs text-muted-foreground">{t(`preview.modes.${modeId}`)}</p>
      <ChoiceGroup label={t("preview.resolution")} value={resolution} onChange={setResolution} options={mode.resolutions.map((r) => ({ value: r, label: r }))} />
      <p className="font-mono text-xs" data-testid="viewport-line">
        {t("preview.viewport", { resolution, mode: mode.label })}
      </p>
      <Switch label={t("preview.weapon")} checked={showWeapon} onChange={setShowWeapon} />
      <Switch label={t("preview.hud")} checked={showHud} onChange={setShowHud} />
      <SubTitle>{t("preview.scene")}</SubTitle>
      <ChoiceGroup label={t("preview.scene")} value={scene} onChange={setScene} options={SCENES.map((s, i) => ({ value: i, label: s }))} />
      <SubTitle>{t("preview.shareCode")}</SubTitle>
      <div className="flex items-center gap-2">
        <code className="selectable min-w-0 flex-1 break-all rounded-md border bg-background/60 px-2 py-1 text-[11px]" data-testid="share-code">
          {shareCode}
        </code>
      </div>
      <Button size="sm" variant="outline" onClick={() => void copyCode()}>
        <Copy className="h-3.5 w-3.5" />
        {t("preview.copyCode")}
      </Button>
      <SubTitle>{t("preview.importCode")}</SubTitle>
      <div className="flex gap-2">
        <input
          value={code}
          onChange={(e) => {
            setCode(e.target.value);
            setCodeError(false);
          }}
          onKeyDown={(e) => e.key === "Enter" && importCode()}
          placeholder={t("preview.codePlaceholder")}
          aria-label={t("preview.importCode")}
          aria-invalid={codeError}
          className="h-8 min-w-0 flex-1 rounded-md border bg-background px-2 font-mono text-xs placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        <Button size="sm" variant="secondary" onClick={importCode}>
          {t("preview.import")}
        </Button>
      </div>
      {codeError && (
        <p role="alert" className="text-xs text-danger">
          {t("preview.badCode")}
        </p>
      )}
      <SubTitle>{t("preview.currentConfig")}</SubTitle>
      <dl className="grid grid-cols-[1fr_auto] gap-x-3 font-mono text-[11px]" data-testid="current-config">
        {currentConfig.map(([k, v]) => (
          <div key={k} className="contents">
            <dt className="text-muted-foreground">{k}</dt>
            <dd className="text-right">{formatValue(v)}</dd>
          </div>
        ))}
      </dl>
      {advice.length > 0 && (
        <>
          <SubTitle>{t("preview.validation")}</SubTitle>
          <ul className="space-y-1.5">
            {advice.map((a) => (
              <li
                key={a.key}
                className={cn(
                  "rounded-md border px-2 py-1.5 text-xs",
                  a.kind === "warning" ? "border-accent/50 bg-accent/10" : "border-primary/30 bg-primary/5",
                )}
              >
                {t(`advice.${a.key}`, a.values)}
              </li>
            ))}
          </ul>
        </>
      )}
    </FoldingPanel>
  );

  return (
    <div className="grid gap-4 xl:grid-cols-[340px_minmax(0,1fr)] 2xl:grid-cols-[340px_minmax(0,1fr)_320px]">
      <div className="space-y-4">{settings}</div>
      <div className="min-w-0 space-y-4">
        <div className="panel p-2">
          <CrosshairPreview
            params={params}
            viewmodel={viewmodel}
            hud={hud}
            mode={modeId}
            resolution={resolution}
            scene={scene}
            showWeapon={showWeapon}
            showHud={showHud}
            label={t("crosshair.previewLabel")}
            className={mode.stage === "4:3" ? "mx-auto max-w-[75%]" : undefined}
          />
        </div>
        <CrosshairProfiles />
        {!wide && previewPanel}
      </div>
      {wide && <div>{previewPanel}</div>}
    </div>
  );
}

/** Built-in and favourite crosshairs; kept apart so a slider change does not redraw them. */
const CrosshairProfiles = memo(function CrosshairProfiles() {
  const { t } = useTranslation(NS);
  const setParams = useCrosshairStore((s) => s.setParams);
  const favourites = useCrosshairStore((s) => s.favourites);
  const addFavourite = useCrosshairStore((s) => s.addFavourite);
  const removeFavourite = useCrosshairStore((s) => s.removeFavourite);
  const [favName, setFavName] = useState("");
  const applyPreset = (name: string, p: CrosshairParams) => {
    setParams(p);
    notify.success(t("toast.presetApplied", { name }));
  };
  const saveFavourite = () => {
    addFavourite(favName, (n) => t("crosshair.favouriteFallback", { n }));
    setFavName("");
    notify.success(t("toast.favouriteSaved"));
  };
  return (
    <section className="panel p-4">
      <h3 className="text-sm font-semibold">{t("crosshair.profiles")}</h3>
      <p className="text-xs text-muted-foreground">{t("crosshair.profilesText")}</p>
      <div className="mt-3 grid grid-cols-2 gap-2 lg:grid-cols-4">
        {CROSSHAIR_PRESETS.map((p) => (
          <button
            key={p.name}
            type="button"
            onClick={() => applyPreset(p.name, p.params)}
            aria-label={t("crosshair.applyNamed", { name: p.name })}
            className="flex items-center gap-2 rounded-md border bg-background/40 p-2 text-left text-xs font-medium hover:border-primary/50 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
          >
            <CrosshairThumbnail params={p.params} size={40} unit={THUMB_UNIT} label={t("crosshair.thumbLabel", { name: p.name })} />
            {p.name}
          </button>
        ))}
      </div>
      <h4 className="mt-4 text-xs font-semibold">{t("crosshair.favourites")}</h4>
      <div className="mt-2 flex gap-2">
        <input
          value={favName}
          onChange={(e) => setFavName(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && saveFavourite()}
          aria-label={t("crosshair.favouriteName")}
          placeholder={t("crosshair.favouriteName")}
          className="h-8 min-w-0 flex-1 rounded-md border bg-background px-2 text-sm placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        <Button size="sm" variant="secondary" onClick={saveFavourite}>
          <Plus className="h-3.5 w-3.5" />
          {t("crosshair.add")}
        </Button>
      </div>
      {favourites.length === 0 ? (
        <p className="mt-2 text-xs text-muted-foreground">{t("crosshair.noFavourites")}</p>
      ) : (
        <ul className="mt-2 grid gap-1.5 sm:grid-cols-2">
          {favourites.map((f) => (
            <li key={f.id} className="flex items-center gap-2 rounded-md border bg-background/40 p-1.5">
              <CrosshairThumbnail params={f.params} size={32} unit={THUMB_UNIT * 0.8} label={t("crosshair.thumbLabel", { name: f.name })} />
              <button
                type="button"
                className="min-w-0 flex-1 truncate text-left text-xs font-medium hover:text-primary focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
                aria-label={t("crosshair.applyNamed", { name: f.name })}
                onClick={() => applyPreset(f.name, f.params)}
              >
                {f.name}
              </button>
              <Button size="icon" variant="ghost" aria-label={t("crosshair.removeNamed", { name: f.name })} onClick={() => removeFavourite(f.id)}>
                <Trash2 className="h-3.5 w-3.5" />
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
});
