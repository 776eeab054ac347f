// The session view draws from columns. The full SessionData (stop_recording's answer, or a back
// end without the columns form) is turned into the same shape here, in one pass over the frames.
import type { SessionColumnsData, SessionData } from "./types";

export function sessionColumns(session: SessionColumnsData | SessionData): SessionColumnsData {
  if ("columns" in session) return session;
  const n = session.frames.length;
  const columns = {
    elapsed_ms: new Array<number>(n),
    frame_time_ms: new Array<number>(n),
    cpu_pct: new Array<number>(n),
    gpu_pct: new Array<number | null>(n),
    disk_read_mbps: new Array<number>(n),
  };
  const stutters: SessionColumnsData["stutters"] = [];
  session.frames.forEach((f, index) => {
    columns.elapsed_ms[index] = f.elapsed_ms;
    columns.frame_time_ms[index] = f.frame_time_ms;
    columns.cpu_pct[index] = f.cpu_pct;
    columns.gpu_pct[index] = f.gpu_pct;
    columns.disk_read_mbps[index] = f.disk_read_mbps;
    if (f.is_stutter) stutters.push({ index, ...f });
  });
  return { info: session.info, columns, stutters };
}
