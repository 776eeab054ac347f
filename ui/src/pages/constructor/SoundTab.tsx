import { useTranslation } from "react-i18next";
import { NS } from "./texts";
import { NumberSlider } from "../../components/ui/NumberBox";
import { Switch } from "../../components/ui/Switch";
import { currentLanguage } from "../../i18n";
import { soundPreview } from "../../lib/autoexecBuilder";
import type { GameSettings } from "../../lib/gameSettings";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { CodeLines, Panel } from "./parts";

type SoundField = keyof GameSettings["sound"];
const VOLUMES: [SoundField, string, string][] = [
  ["menuMusicVolume", "snd_menumusic_volume", "menuMusic"],
  ["mvpVolume", "snd_mvp_volume", "mvp"],
  ["roundEndVolume", "snd_roundend_volume", "roundEnd"],
  ["roundStartVolume", "snd_roundstart_volume", "roundStart"],
  ["tenSecondWarningVolume", "snd_tensecondwarning_volume", "tenSeconds"],
  ["deathCameraVolume", "snd_deathcamera_volume", "deathCamera"],
  ["mapObjectiveVolume", "snd_mapobjective_volume", "mapObjective"],
];

export function SoundTab() {
  const { t } = useTranslation(NS);
  const sound = useGameSettingsStore((s) => s.sound);
  const setField = useGameSettingsStore((s) => s.setField);
  return (
    <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_minmax(0,1fr)]">
      <Panel title={t("sound.title")} text={t("sound.text")}>
        {VOLUMES.map(([field, cvar, key]) => (
          <NumberSlider
            key={field}
            label={t(`sound.${key}`)}
            hint={cvar}
            value={sound[field] as number}
            min={0}
            max={1}
            step={0.01}
            onChange={(v) => setField("sound", field, v)}
          />
        ))}
        <NumberSlider label={t("sound.mixAhead")} hint="snd_mixahead" value={sound.mixAhead} min={0.01} max={0.1} step={0.005} onChange={(v) => setField("sound", "mixAhead", v)} />
        <Switch label={t("sound.muteLoseFocus")} description="snd_mute_losefocus" checked={sound.muteLoseFocus} onChange={(v) => setField("sound", "muteLoseFocus", v)} />
      </Panel>
      <Panel title={t("sound.block")}>
        <CodeLines lines={soundPreview(sound, currentLanguage())} testId="sound-block" />
      </Panel>
    </div>
  );
}
