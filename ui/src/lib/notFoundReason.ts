// Why the game was not found, in terms a player can act on.
import type { Cs2Detection } from "./types";

/**
 * - "folder_rejected": the folder the player picked was refused (the error text says why);
 * - "no_steam": no Steam installation with a game profile is known (no registry entry, or
 *   Steam is there but has no profile folders — detection cannot tell these apart);
 * - "no_game": Steam is there with profiles, but the game is in none of its libraries.
 * null while nothing is known yet or when the game was found.
 */
export type NotFoundReason = "folder_rejected" | "no_steam" | "no_game";

export function notFoundReason(detection: Cs2Detection | null, error: string | null): NotFoundReason | null {
  if (detection?.found) return null;
  if (error && error.includes("cs2.exe")) return "folder_rejected";
  if (!detection) return null;
  return detection.steam_profiles.length === 0 ? "no_steam" : "no_game";
}
