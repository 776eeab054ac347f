import { useState } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "../../components/ui/cn";
import type { SteamProfile } from "../../lib/types";
import { useSteamProfileLabelsStore } from "../../stores/steamProfileLabels";
import { PROFILE_LABEL_MAX } from "../../lib/profileLabels";

function formatChanged(unix: number | null, lang: string, none: string) {
  if (unix === null || !(unix > 0)) return none;
  return new Date(unix * 1000).toLocaleString(lang === "en" ? "en-GB" : "ru-RU", {
    day: "2-digit",
    month: "2-digit",
    year: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function ProfilesList({
  profiles, activeId, disabled, onSelect,
}: {
  profiles: SteamProfile[];
  activeId: string | null;
  disabled: boolean;
  onSelect: (p: SteamProfile) => void;
}) {
  return (
    <ul className="mt-3 space-y-2" data-testid="profiles">
      {profiles.map((p) => (
        <ProfileEntry key={p.steam_id} profile={p} active={p.steam_id === activeId} disabled={disabled} onSelect={onSelect} />
      ))}
    </ul>
  );
}

function ProfileEntry({ profile: p, active, disabled, onSelect }: { profile: SteamProfile; active: boolean; disabled: boolean; onSelect: (p: SteamProfile) => void }) {
  const { t, i18n } = useTranslation("dashboard");
  const stored = useSteamProfileLabelsStore((s) => s.labels[p.steam_id]);
  const setLabel = useSteamProfileLabelsStore((s) => s.setLabel);
  // The box keeps what is typed (spaces included); the store keeps the trimmed label.
  const [text, setText] = useState(stored ?? "");
  const id = `profile-label-${p.steam_id}`;
  return (
    <li
      className={cn("rounded-md border px-3 py-2.5", active ? "border-primary/50 bg-primary/5" : "bg-background/40")}
      data-testid="profile-entry"
      data-steam-id={p.steam_id}
    >
      <button
        type="button"
        className="flex w-full items-center justify-between gap-3 rounded text-left focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/60 disabled:cursor-default"
        disabled={active || disabled}
        onClick={() => onSelect(p)}
      >
        <span className="min-w-0">
          <span className="block truncate text-sm font-medium">{stored || t("cs2.unnamed")}</span>
          <span className="block font-mono text-[11px] text-muted-foreground">
            {t("cs2.steamId", { id: p.steam_id })} · {formatChanged(p.last_modified_unix, i18n.language, t("cs2.noDate"))}
          </span>
        </span>
        {active && <span className="shrink-0 rounded-full bg-primary/15 px-2 py-0.5 text-[11px] font-semibold text-primary [.light_&]:text-cyan-800">{t("cs2.active")}</span>}
      </button>
      <label htmlFor={id} className="mt-2 block text-[11px] text-muted-foreground">
        {t("cs2.labelBox")}
      </label>
      <input
        id={id}
        value={text}
        maxLength={PROFILE_LABEL_MAX}
        placeholder={t("cs2.labelPlaceholder")}
        onChange={(e) => {
          setText(e.target.value);
          setLabel(p.steam_id, e.target.value);
        }}
        className="mt-1 h-8 w-full rounded-md border bg-background px-2.5 text-[13px] outline-none focus:border-primary/60 focus:ring-2 focus:ring-primary/20"
      />
    </li>
  );
}
