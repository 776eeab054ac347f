// Filtering and sorting the pro-player card list (`npx vitest bench --run src/lib/proPlayers.bench.ts`).
import { bench, describe } from "vitest";
import { BUILT_IN_PLAYERS, DEFAULT_PRO_FILTER, filterPlayers, type ProPlayer } from "./proPlayers";

// The built-in cards with the figures a refresh gives them (made up here, for timing only).
const refreshed: ProPlayer[] = BUILT_IN_PLAYERS.map((p, i) => ({
  ...p,
  rating2024: 0.9 + (i % 7) * 0.05,
  mouse: { ...p.mouse, dpi: [400, 800, 1600][i % 3], sensitivity: 0.5 + (i % 11) * 0.2 },
}));
const many = Array.from({ length: 100 }, (_, k) => refreshed.map((p) => ({ ...p, id: `${p.id}-${k}` }))).flat();

describe("card list", () => {
  bench("23 cards: default sort (rating, descending)", () => {
    filterPlayers(refreshed, DEFAULT_PRO_FILTER);
  });
  bench("23 cards: search + role + eDPI sort", () => {
    filterPlayers(refreshed, { query: "a", role: "Rifler", sort: "edpi", descending: false });
  });
  bench("23 cards: name sort", () => {
    filterPlayers(refreshed, { ...DEFAULT_PRO_FILTER, sort: "name" });
  });
  bench("2,300 cards: search + eDPI sort", () => {
    filterPlayers(many, { query: "e", role: "all", sort: "edpi", descending: true });
  });
});
