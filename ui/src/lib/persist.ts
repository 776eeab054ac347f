// Persisted stores reload their saved state merged over the current defaults, so that a
// setting added in a later version starts from its default instead of being undefined.

type Plain = Record<string, unknown>;
const isPlain = (v: unknown): v is Plain => !!v && typeof v === "object" && !Array.isArray(v);

/**
 * Merges `saved` over `defaults`. The named groups are merged field by field (fields the saved
 * group lacks keep their defaults); every other saved value replaces its default as a whole
 * (a key map such as the binds must not get back entries the user removed). Saved values of
 * another kind than the default (an array for a group, text for a number) are ignored.
 */
export function mergeOverDefaults<T extends object>(defaults: T, saved: unknown, groups: readonly (keyof T)[] = []): T {
  if (!isPlain(saved)) return defaults;
  const out: Plain = { ...(defaults as Plain) };
  for (const [key, value] of Object.entries(saved)) {
    if (!(key in out)) continue;
    const base = out[key];
    if (typeof base === "function" || value === undefined) continue;
    if (groups.includes(key as keyof T)) {
      if (isPlain(base) && isPlain(value)) out[key] = { ...base, ...value };
      continue;
    }
    if (base !== null && base !== undefined && kind(base) !== kind(value)) continue;
    out[key] = value;
  }
  return out as T;
}

const kind = (v: unknown) => (Array.isArray(v) ? "array" : v === null ? "null" : typeof v);

interface HydratingStore {
  persist: { hasHydrated(): boolean; onFinishHydration(fn: () => void): () => void };
}

/** Resolves once the store has reloaded its saved state, or after `limitMs` at the latest. */
export function waitForHydration(store: HydratingStore, limitMs = 250): Promise<void> {
  if (store.persist.hasHydrated()) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      unsubscribe();
      resolve();
    }, limitMs);
    const unsubscribe = store.persist.onFinishHydration(() => {
      clearTimeout(timer);
      unsubscribe();
      resolve();
    });
  });
}
