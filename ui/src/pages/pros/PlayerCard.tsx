import { memo } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/Badge";
import { crosshairKnown, proCrosshairParams } from "../../lib/proConfig";
import { cardEdpi, type ProPlayer } from "../../lib/proPlayers";
import { CrosshairThumb } from "./CrosshairThumb";
import { Flag } from "./Flag";

export const formatDate = (iso: string, lang: string) => new Date(iso).toLocaleDateString(lang === "en" ? "en-GB" : "ru-RU");

export const PlayerCard = memo(function PlayerCard({ player, onOpen }: { player: ProPlayer; onOpen: (id: string) => void }) {
  const { t, i18n } = useTranslation("pros");
  const { mouse, video } = player;
  const edpi = cardEdpi(player);
  const known = crosshairKnown(player.crosshair);
  return (
    <button
      type="button"
      onClick={() => onOpen(player.id)}
      data-player={player.id}
      className="panel flex w-full flex-col gap-3 p-4 text-left transition-colors hover:border-primary/50 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
    >
      <div className="flex w-full items-start gap-3">
        <CrosshairThumb params={known ? proCrosshairParams(player.crosshair) : null} size={56} label={t("detail.crosshair")} />
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-1.5">
            <Flag country={player.country} />
            <span className="truncate text-[15px] font-bold">{player.name}</span>
          </div>
          <div className="truncate text-xs text-muted-foreground">
            {player.realName} · {player.team}
          </div>
          <div className="mt-1.5 flex flex-wrap items-center gap-1.5">
            <Badge tone="primary" className="[.light_&]:text-foreground">{player.role}</Badge>
            {player.settingsUpdatedAt && <Badge tone="success" className="[.light_&]:text-foreground">{t("card.badge")}</Badge>}
          </div>
        </div>
        <div className="text-right font-mono text-sm font-semibold" title="Rating 2.0">
          {player.rating2024 !== null ? player.rating2024.toFixed(2) : "—"}
        </div>
      </div>
      <div className="flex w-full flex-col gap-0.5 font-mono text-[11px] text-muted-foreground">
        {video.resolutionW !== null && video.resolutionH !== null && (
          <span>
            {video.resolutionW}×{video.resolutionH}
            {video.aspectRatio ? ` · ${video.aspectRatio}` : ""}
            {video.scalingMode ? ` · ${video.scalingMode}` : ""}
          </span>
        )}
        {mouse.dpi !== null && mouse.sensitivity !== null && (
          <span>
            {mouse.dpi} DPI · sens {mouse.sensitivity} · eDPI {Math.round(edpi ?? 0)}
          </span>
        )}
        {mouse.pollingRate !== null && <span>{mouse.pollingRate}Hz</span>}
        {player.settingsUpdatedAt ? (
          <span>{t("card.updated", { date: formatDate(player.settingsUpdatedAt, i18n.language) })}</span>
        ) : (
          <span>{t("card.notRefreshed")}</span>
        )}
      </div>
    </button>
  );
});
