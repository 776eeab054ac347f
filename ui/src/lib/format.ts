/** A backup's creation time (seconds since the epoch) in the Russian locale; other text as is. */
export function formatBackupTime(createdAt: string): string {
  const seconds = Number(createdAt);
  if (createdAt.trim() === "" || !Number.isFinite(seconds) || seconds <= 0) return createdAt;
  return new Date(Math.floor(seconds) * 1000).toLocaleString("ru-RU", {
    day: "2-digit",
    month: "2-digit",
    year: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function formatBackupSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  return `${(bytes / 1024).toFixed(1)} KB`;
}
