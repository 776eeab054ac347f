/** The answer of `check_steam_running`; anything else (a sample transport's null) counts as not running. */
export interface SteamRunningAnswer {
  running: boolean;
  warning_en: string | null;
  warning_ru: string | null;
}

export function steamIsRunning(answer: unknown): boolean {
  return typeof answer === "object" && answer !== null && (answer as SteamRunningAnswer).running === true;
}
