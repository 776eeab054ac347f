import { describe, expect, it } from "vitest";
import { applyMacro, categoryCounts, categoryOf, MACROS, quickCommandGroups } from "./bindCategories";

describe("bind categories", () => {
  it.each([
    ["+forward", "movement"], ["+JUMP", "movement"], ["+jumpthrow", "movement"], ["+attack2", "attack"],
    ["drop", "attack"], ["slot6", "grenade"], ["slot10", "grenade"], ["slot1", "misc"],
    ["messagemode2", "comm"], ["+showscores", "comm"], ["buymenu", "utility"], ["+use", "utility"],
    ["player_ping", "utility"], ["+speed;r_cleardecals", "movement"], ["toggle cl_radar_scale 0.7 1", "misc"],
    // first match wins: "+back" (movement) comes before "+reload" (attack)
    ["+back;+reload", "movement"], ["use weapon_knife", "misc"],
  ])("%s → %s", (command, category) => {
    expect(categoryOf(command)).toBe(category);
  });

  it("counts bound keys per category in table order", () => {
    expect(categoryCounts({ W: "+forward", MOUSE1: "+attack", S: "+back", X: "say hi" })).toEqual([
      { id: "movement", count: 2 }, { id: "attack", count: 1 }, { id: "misc", count: 1 },
    ]);
  });

  it("groups every quick command under its category", () => {
    const groups = quickCommandGroups();
    expect(groups.map((g) => g.id)).toEqual(["movement", "attack", "grenade", "comm", "utility", "misc"]);
    expect(groups.flatMap((g) => g.items).length).toBe(32);
  });
});

describe("macros", () => {
  it("binds the key and appends only alias lines not yet listed", () => {
    const jumpthrow = MACROS.find((m) => m.id === "jumpthrow")!;
    const first = applyMacro({ alt: "old" }, [], jumpthrow);
    expect(first.binds.ALT).toBe("+jumpthrow");
    expect(first.aliases).toEqual(['alias "+jumpthrow" "+jump;-attack"', 'alias "-jumpthrow" "-jump"']);
    expect(applyMacro(first.binds, first.aliases, jumpthrow).aliases).toHaveLength(2);
  });
});
