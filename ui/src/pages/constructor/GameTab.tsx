import { RotateCcw } from "lucide-react";
import { NS } from "./texts";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/Button";
import { ChoiceGroup } from "../../components/ui/ChoiceGroup";
import { NumberSlider } from "../../components/ui/NumberBox";
import { Switch } from "../../components/ui/Switch";
import { currentLanguage } from "../../i18n";
import { gamePreview } from "../../lib/autoexecBuilder";
import { DEFAULT_GAME_SETTINGS, type GameSettings } from "../../lib/gameSettings";
import { useGameSettingsStore } from "../../stores/gameSettings";
import { CodeLines, Panel, SubTitle } from "./parts";

type GameField = keyof GameSettings["game"];
const SWITCHES: [GameField, string, string][] = [
  ["autoWeaponSwitch", "cl_autowepswitch", "autoWeaponSwitch"],
  ["disableFreezecam", "cl_disablefreezecam", "disableFreezecam"],
  ["disableHints", "gameinstructor_enable 0", "disableHints"],
  ["teammateColorsShow", "cl_teammate_colors_show", "teammateColors"],
  ["deathNoticesShowNumbers", "cl_deathnotices_show_numbers", "deathNotices"],
  ["sniperDelayUnscope", "cl_sniper_delay_unscope", "sniperDelay"],
  ["sanitizePlayerNames", "cl_sanitize_player_names", "sanitizeNames"],
];

export function GameTab() {
  const { t } = useTranslation(NS);
  const game = useGameSettingsStore((s) => s.game);
  const setField = useGameSettingsStore((s) => s.setField);
  const set = (field: GameField) => (v: unknown) => setField("game", field, v);
  const inf = (v: number) => (v === 0 ? t("game.unlimited") : String(v));

  return (
    <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_minmax(0,1fr)]">
      <div className="space-y-4">
        <Panel
          title={t("game.fpsLimit")}
          actions={
            <Button size="sm" variant="outline" onClick={() => useGameSettingsStore.setState({ game: { ...DEFAULT_GAME_SETTINGS.game } })}>
              <RotateCcw className="h-3.5 w-3.5" />
              {t("game.reset")}
            </Button>
          }
        >
          <ChoiceGroup
            label={t("game.fpsLimit")}
            value={game.fpsMax}
            onChange={set("fpsMax")}
            options={[0, 64, 128, 240, 300, 400].map((v) => ({ value: v, label: inf(v) }))}
          />
          <NumberSlider label={t("game.fpsMax")} value={game.fpsMax} min={0} max={999} step={1} format={inf} onChange={set("fpsMax")} />
          <NumberSlider label={t("game.fpsMaxMenu")} value={game.fpsMaxMenu} min={0} max={240} step={1} format={inf} onChange={set("fpsMaxMenu")} />
        </Panel>
        <Panel title={t("game.network")}>
          <ChoiceGroup
            label={t("game.network")}
            value={game.rate}
            onChange={set("rate")}
            options={[
              { value: 196608, label: "192K" },
              { value: 262144, label: "256K" },
              { value: 524288, label: "512K" },
              { value: 786432, label: "MAX" },
            ]}
          />
          <NumberSlider label={t("game.rate")} value={game.rate} min={196608} max={786432} step={1024} onChange={set("rate")} />
          <ChoiceGroup
            label="cl_interp_ratio"
            value={game.interpRatio}
            onChange={set("interpRatio")}
            options={[1, 2].map((v) => ({ value: v, label: `interp_ratio ${v}` }))}
          />
        </Panel>
        <Panel title={t("game.gameplay")}>
          {SWITCHES.map(([field, cvar, key]) => (
            <Switch key={field} label={cvar} description={t(`game.${key}`)} checked={game[field] as boolean} onChange={set(field)} />
          ))}
          <SubTitle>{t("game.teamIdOverhead")}</SubTitle>
          <ChoiceGroup
            label={t("game.teamIdOverhead")}
            value={game.teamIdOverheadMode}
            onChange={set("teamIdOverheadMode")}
            options={[
              { value: 0, label: t("game.teamId.off") },
              { value: 1, label: t("game.teamId.always") },
              { value: 2, label: t("game.teamId.withWeapon") },
            ]}
          />
          <SubTitle>{t("game.observerCrosshair")}</SubTitle>
          <ChoiceGroup
            label={t("game.observerCrosshair")}
            value={game.showObserverCrosshair}
            onChange={set("showObserverCrosshair")}
            options={[
              { value: 0, label: t("game.observer.off") },
              { value: 1, label: t("game.observer.dim") },
              { value: 2, label: t("game.observer.always") },
            ]}
          />
        </Panel>
        <Panel title={t("game.graphics")}>
          <Switch label="r_drawtracers_firstperson" description={t("game.tracers")} checked={game.drawTracersFirstperson} onChange={set("drawTracersFirstperson")} />
          <ChoiceGroup
            label={t("game.visibility")}
            value={game.playerVisibilityMode}
            onChange={set("playerVisibilityMode")}
            options={[0, 1].map((v) => ({ value: v, label: `visibility ${v}` }))}
          />
        </Panel>
      </div>
      <Panel title={t("game.generated")}>
        <CodeLines lines={gamePreview(game, currentLanguage())} testId="game-block" />
      </Panel>
    </div>
  );
}
