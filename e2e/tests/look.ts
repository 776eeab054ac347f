// The look a page is tested in (theme and language, stored as the app keeps them) and the
// accessibility check every page suite makes.
import AxeBuilder from "@axe-core/playwright";
import type { Page } from "@playwright/test";

export type Theme = "dark" | "light";
export type Lang = "ru" | "en";
export interface Look {
  theme?: Theme;
  lang?: Lang;
}

function store(look: Look) {
  if (look.theme) localStorage.setItem("theme-storage", JSON.stringify({ state: { theme: look.theme }, version: 0 }));
  if (look.lang) localStorage.setItem("halvex.app.lang", look.lang);
}

/** Stores the look in the open page; it applies from the next load. */
export async function storeLook(page: Page, look: Look) {
  await page.evaluate(store, look);
}

/** Stores the look before every load of the page from now on. */
export async function lookOnEveryLoad(page: Page, look: Look) {
  await page.addInitScript(store, look);
}

/** Serious and critical axe violations, one "rule: targets" line each; none passes. */
export async function seriousViolations(page: Page, options: { include?: string[]; rules?: string[] } = {}) {
  let axe = new AxeBuilder({ page });
  for (const selector of options.include ?? []) axe = axe.include(selector);
  if (options.rules) axe = axe.withRules(options.rules);
  const result = await axe.analyze();
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}
