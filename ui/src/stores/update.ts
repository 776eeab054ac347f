import { create } from "zustand";
import { shell } from "../lib/client";
import { readStoredLanguage, updateLanguage } from "../lib/language";
import { notify } from "../lib/toast";
import { checkForUpdate, type UpdateInfo } from "../lib/update";
import { APP_VERSION } from "../lib/version";

interface UpdateState {
  available: UpdateInfo | null;
}

export const useUpdateStore = create<UpdateState>()(() => ({ available: null }));

export const UPDATE_ORIGIN = (import.meta.env.VITE_UPDATE_ORIGIN ?? "").trim();

export function openDownload(info: UpdateInfo) {
  void shell.openExternal(info.url).catch(() => undefined);
}

/** Asks the update server once; any failure stays silent (no banner, no toast). */
export async function runUpdateCheck(origin = UPDATE_ORIGIN) {
  if (!origin) return;
  try {
    const info = await checkForUpdate({
      origin,
      currentVersion: APP_VERSION,
      lang: updateLanguage(readStoredLanguage(), navigator.languages, navigator.language),
      fetch: (...a) => window.fetch(...a),
    });
    if (!info) return;
    useUpdateStore.setState({ available: info });
    notify.info(`Halvex ${info.version}`, {
      description: info.notes,
      action: { label: "Download", onClick: () => openDownload(info) },
      duration: 30_000,
    });
  } catch {
    // Silent by design.
  }
}
