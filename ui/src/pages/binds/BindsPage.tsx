import { Copy, Eye, Loader2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { cn } from "../../components/ui/cn";
import { useGameDetection } from "../../hooks/useGameDetection";
import { registerTexts } from "../../i18n";
import { applyMacro, CATEGORY_BY_ID, categoryCounts, type Macro } from "../../lib/bindCategories";
import { bindConflicts, type BindMap } from "../../lib/binds";
import { buildBindsFile } from "../../lib/bindsFile";
import { validateBinds } from "../../lib/bindValidation";
import { api, shell } from "../../lib/client";
import { errorText } from "../../lib/errors";
import { keyNameFromCode, keyNameFromMouseButton, keyNameFromWheel } from "../../lib/keyNames";
import { notify } from "../../lib/toast";
import { useBindsStore } from "../../stores/binds";
import { BindEditor } from "./BindEditor";
import { Keyboard } from "./Keyboard";
import { BindsPreviewDialog } from "./PreviewDialog";
import { AliasesPanel, AllBindsPanel, MacrosPanel, PresetsPanel } from "./SidePanels";
import { texts } from "./texts";
import { ValidationList } from "./ValidationList";

registerTexts("binds", texts);

/**
 * While capturing, the next key press, mouse button or wheel turn anywhere in the window is
 * swallowed and named. The events that follow it (the key's release, the button's click) are
 * swallowed too, so the press does not also act on the page.
 */
function useKeyCapture(active: boolean, ignore: React.RefObject<HTMLElement>, onKey: (name: string) => void) {
  useEffect(() => {
    if (!active) return;
    const swallow = (e: Event) => {
      e.preventDefault();
      e.stopPropagation();
    };
    const swallowNext = (types: string[]) => {
      const once = (e: Event) => {
        swallow(e);
        for (const t of types) window.removeEventListener(t, once, true);
      };
      for (const t of types) window.addEventListener(t, once, true);
      window.setTimeout(() => types.forEach((t) => window.removeEventListener(t, once, true)), 1000);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      swallow(e);
      swallowNext(["keyup"]);
      onKey(keyNameFromCode(e.code));
    };
    const onMouseDown = (e: MouseEvent) => {
      if (ignore.current?.contains(e.target as Node)) return;
      const name = keyNameFromMouseButton(e.button);
      if (!name) return;
      swallow(e);
      swallowNext(e.button === 0 ? ["click"] : e.button === 2 ? ["contextmenu"] : ["auxclick"]);
      onKey(name);
    };
    const onWheel = (e: WheelEvent) => {
      const name = keyNameFromWheel(e.deltaY);
      if (!name) return;
      swallow(e);
      onKey(name);
    };
    window.addEventListener("keydown", onKeyDown, true);
    window.addEventListener("mousedown", onMouseDown, true);
    window.addEventListener("wheel", onWheel, { capture: true, passive: false });
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      window.removeEventListener("mousedown", onMouseDown, true);
      window.removeEventListener("wheel", onWheel, true);
    };
  }, [active, ignore, onKey]);
}

export default function BindsPage() {
  const { t } = useTranslation("binds");
  const { detection } = useGameDetection();
  const cfgPath = detection?.found ? detection.cfg_path : null;
  const binds = useBindsStore((s) => s.binds);
  const { setBind, removeBind, mergeBinds, replaceBinds, resetBinds } = useBindsStore.getState();

  const [selected, setSelected] = useState<string | null>(null);
  const [capturing, setCapturing] = useState(false);
  const [aliases, setAliases] = useState<string[]>([]);
  const [previewOpen, setPreviewOpen] = useState(false);
  const [writing, setWriting] = useState(false);
  const captureButton = useRef<HTMLButtonElement>(null);

  const lines = useMemo(() => buildBindsFile(binds, aliases), [binds, aliases]);
  const validation = useMemo(() => validateBinds(binds, aliases), [binds, aliases]);
  const conflicts = useMemo(() => bindConflicts(binds), [binds]);
  const conflictKeys = useMemo(() => new Set(conflicts.flatMap((c) => c.keys)), [conflicts]);
  const chips = useMemo(() => categoryCounts(binds), [binds]);

  const onCaptured = useCallback((name: string) => {
    setSelected(name);
    setCapturing(false);
  }, []);
  useKeyCapture(capturing, captureButton, onCaptured);

  const toggleKey = useCallback((name: string) => setSelected((cur) => (cur === name ? null : name)), []);

  const apply = (command: string) => {
    if (!selected) return;
    const trimmed = command.trim();
    if (!trimmed) {
      notify.error(t("editor.emptyCommand"));
      return;
    }
    setBind(selected, trimmed);
  };

  const addMacro = (macro: Macro) => {
    const next = applyMacro(binds, aliases, macro);
    replaceBinds(next.binds);
    setAliases(next.aliases);
    setSelected(macro.key.toUpperCase());
    notify.success(t("macros.added", { key: macro.key, command: macro.command }));
  };

  const importPreset = (name: string, preset: BindMap) => {
    mergeBinds(preset);
    notify.success(t("presets.imported", { name }));
  };

  const copy = async () => {
    try {
      await shell.copyText(lines.join("\n"));
      notify.success(t("copied"));
    } catch (e) {
      notify.error(errorText(e));
    }
  };

  const openPreview = () => {
    if (validation.errors.length > 0) notify.error(t("fixErrors"));
    setPreviewOpen(true);
  };

  const write = async () => {
    if (!cfgPath) {
      notify.error(t("noGame"));
      return;
    }
    if (validation.errors.length > 0) {
      notify.error(t("fixErrors"));
      return;
    }
    setWriting(true);
    try {
      await api.writeAutoexec(cfgPath, lines);
      notify.success(t("written"));
      setPreviewOpen(false);
    } catch (e) {
      notify.error(errorText(e));
    } finally {
      setWriting(false);
    }
  };

  const findings = validation.errors.length + validation.warnings.length;

  return (
    <div className="pb-8">
      <div className="mb-5 flex flex-wrap items-center gap-2">
        <h1 className="mr-2 text-2xl font-bold tracking-tight">{t("title")}</h1>
        {chips.map((c) => (
          <span
            key={c.id}
            className="inline-flex items-center gap-1.5 rounded-full border px-2 py-0.5 text-[11px] font-medium text-foreground"
            style={{ borderColor: CATEGORY_BY_ID[c.id].colour, backgroundColor: `${CATEGORY_BY_ID[c.id].colour}1f` }}
          >
            <span className="h-1.5 w-1.5 rounded-full" style={{ backgroundColor: CATEGORY_BY_ID[c.id].colour }} aria-hidden="true" />
            {t(`categories.${c.id}`)} ({c.count})
          </span>
        ))}
        {conflicts.length > 0 && (
          <span className="rounded-full border border-danger/60 bg-destructive/15 px-2 py-0.5 text-[11px] font-semibold text-danger" data-testid="conflicts">
            {t(conflicts.length > 1 ? "conflictsMany" : "conflicts", { count: conflicts.length })}
          </span>
        )}
        {findings > 0 && (
          <span className="rounded-full border px-2 py-0.5 font-mono text-[11px] text-muted-foreground" data-testid="findings">
            {t("findingsSummary", { errors: validation.errors.length, warnings: validation.warnings.length })}
          </span>
        )}
        <div className="ml-auto flex flex-wrap gap-2">
          <Button
            ref={captureButton}
            size="sm"
            variant={capturing ? "primary" : "outline"}
            aria-pressed={capturing}
            onClick={() => setCapturing((c) => !c)}
            className={cn(capturing && "animate-pulse")}
          >
            {capturing ? t("capturing") : t("capture")}
          </Button>
          <Button size="sm" variant="outline" onClick={() => void copy()}>
            <Copy className="h-3.5 w-3.5" />
            {t("copy")}
          </Button>
          <Button size="sm" variant="primary" disabled={!cfgPath || writing} onClick={openPreview}>
            {writing ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Eye className="h-3.5 w-3.5" />}
            {writing ? t("writing") : t("previewWrite")}
          </Button>
        </div>
      </div>

      <Keyboard binds={binds} selected={selected} onSelect={toggleKey} />

      <div className="mt-5 grid gap-5 lg:grid-cols-[minmax(0,1fr)_20rem]">
        <div className="min-w-0">
          {selected ? (
            <BindEditor
              key={selected}
              keyName={selected}
              command={binds[selected]}
              onApply={apply}
              onClear={() => removeBind(selected)}
            />
          ) : (
            <div className="panel flex h-32 items-center justify-center border-dashed px-4 text-center text-sm text-muted-foreground">
              {t("noKeySelected")}
            </div>
          )}
        </div>
        <aside className="flex min-w-0 flex-col gap-4">
          <section className="panel p-4">
            <ValidationList validation={validation} warningLimit={4} />
          </section>
          <PresetsPanel onImport={importPreset} />
          <MacrosPanel onAdd={addMacro} />
          <AliasesPanel aliases={aliases} onClear={() => setAliases([])} />
          <AllBindsPanel
            binds={binds}
            conflictKeys={conflictKeys}
            selected={selected}
            onSelect={setSelected}
            onReset={() => {
              resetBinds();
              notify.info(t("all.resetDone"));
            }}
          />
        </aside>
      </div>

      <BindsPreviewDialog
        open={previewOpen}
        onOpenChange={setPreviewOpen}
        lines={lines}
        validation={validation}
        cfgPath={cfgPath}
        writing={writing}
        onWrite={() => void write()}
      />
    </div>
  );
}
