// The page header's actions: load from CS2, reset, apply all (through the preview dialog),
// save and load profile files.
import { useState } from "react";
import { NS } from "./texts";
import { useTranslation } from "react-i18next";
import { currentLanguage } from "../../i18n";
import { buildConstructorAutoexec } from "../../lib/autoexecBuilder";
import { api } from "../../lib/client";
import type { FilterResult } from "../../lib/commandWhitelist";
import { crosshairFromConfig, crosshairFromUnknown } from "../../lib/crosshair";
import { errorText } from "../../lib/errors";
import { GROUP_NAMES, type GameSettings } from "../../lib/gameSettings";
import { buildProfile, checkProfile, mergeProfileGroups, profileBinds, profileFileName, profileText, type ProfileError } from "../../lib/profiles";
import { notify } from "../../lib/toast";
import type { Cs2Config } from "../../lib/types";
import { useBindsStore } from "../../stores/binds";
import { useCrosshairStore } from "../../stores/crosshair";
import { useGameStore } from "../../stores/game";
import { useGameSettingsStore } from "../../stores/gameSettings";

function currentSettings(): GameSettings {
  const s = useGameSettingsStore.getState();
  return Object.fromEntries(GROUP_NAMES.map((g) => [g, s[g]])) as unknown as GameSettings;
}

function loadIntoEditors(config: Cs2Config, binds: "merge" | "replace") {
  useCrosshairStore.getState().setParams(crosshairFromConfig(config));
  useGameSettingsStore.getState().loadFromRaw(config.raw ?? {});
  if (binds === "merge") useBindsStore.getState().mergeBinds(config.binds ?? {});
  else useBindsStore.getState().replaceBinds(config.binds ?? {});
}

export function useConstructorActions() {
  const { t } = useTranslation(NS);
  const detection = useGameStore((s) => s.detection);
  const config = useGameStore((s) => s.config);
  const [loading, setLoading] = useState(false);
  const [writing, setWriting] = useState(false);
  const [preview, setPreview] = useState<FilterResult | null>(null);
  const found = !!detection?.found;
  const cfgPath = found ? detection!.cfg_path : null;

  const loadFromCs2 = async () => {
    if (!detection?.cfg_path) {
      notify.error(t("toast.cfgNotFound"));
      return;
    }
    setLoading(true);
    try {
      const cfg = await api.readCurrentConfig(detection.cfg_path, detection.userdata_cfg_path);
      loadIntoEditors(cfg, "merge");
      useGameStore.setState({ config: cfg });
      notify.success(t("toast.loaded", { n: Object.keys(cfg.raw ?? {}).length, m: Object.keys(cfg.binds ?? {}).length }));
    } catch (e) {
      notify.error(errorText(e));
    } finally {
      setLoading(false);
    }
  };

  const reset = async () => {
    let cfg = useGameStore.getState().config;
    if (!cfg && detection?.found) {
      try {
        cfg = await api.readCurrentConfig(detection.cfg_path, detection.userdata_cfg_path);
        useGameStore.setState({ config: cfg });
      } catch (e) {
        notify.error(errorText(e));
        return;
      }
    }
    if (!cfg) {
      notify.error(t("toast.loadFirst"));
      return;
    }
    loadIntoEditors(cfg, "replace");
    setPreview(null);
    notify.success(t("toast.resetDone"));
  };

  const openApplyAll = () => {
    if (!found) {
      notify.error(t("toast.gameNotFound"));
      return;
    }
    const s = useGameSettingsStore.getState();
    setPreview(
      buildConstructorAutoexec(
        { crosshair: useCrosshairStore.getState().params, hud: s.hud, mouse: s.mouse, sound: s.sound, game: s.game },
        { lang: currentLanguage() },
      ),
    );
  };

  const confirmWrite = async () => {
    if (!preview || !cfgPath) return;
    setWriting(true);
    try {
      const path = await api.writeAutoexec(cfgPath, preview.lines);
      notify.success(t("toast.written", { path }));
      setPreview(null);
    } catch (e) {
      notify.error(errorText(e));
    } finally {
      setWriting(false);
    }
  };

  const saveProfile = () => {
    const profile = buildProfile(currentSettings(), useCrosshairStore.getState().params, useBindsStore.getState().binds, new Date());
    const blob = new Blob([profileText(profile)], { type: "application/json" });
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = profileFileName(profile.name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    notify.success(t("toast.exported"));
  };

  const profileError = (e: ProfileError) => t(`profileErrors.${e.kind}`, e.kind === "version" ? { version: e.version } : e.kind === "missingField" ? { field: e.field } : {});

  const loadProfileFile = async (file: File) => {
    let text: string;
    try {
      text = await file.text();
    } catch {
      notify.error(t("toast.readError"));
      return;
    }
    const r = checkProfile(text);
    if (!r.ok) {
      notify.error(profileError(r.error));
      return;
    }
    useCrosshairStore.getState().setParams(crosshairFromUnknown(r.profile.crosshair));
    useGameSettingsStore.setState(mergeProfileGroups(currentSettings(), r.profile.groups));
    useBindsStore.getState().mergeBinds(profileBinds(r.profile.binds));
    notify.success(t("toast.profileLoaded", { name: r.profile.name }));
  };

  return {
    found, cfgPath, loading, writing, preview, hasConfig: !!config,
    loadFromCs2, reset, openApplyAll, confirmWrite, saveProfile, loadProfileFile,
    closePreview: () => setPreview(null),
  };
}
