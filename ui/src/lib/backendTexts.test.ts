import { readdirSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { backendText, englishFor, hasCyrillic } from "./backendTexts";

// Every Russian text the monitor, session and game commands can produce, read from their sources:
// adjacent string literals joined as the compiler joins them, `{}` filled with a number.
function backendRussianTexts(): string[] {
  const out: string[] = [];
  for (const area of ["monitor", "session", "cs2"]) {
    const dir = new URL(`../../../src/commands/${area}/`, import.meta.url);
    for (const name of readdirSync(dir)) {
      if (!/\.(cpp|h)$/.test(name)) continue;
      const source = readFileSync(new URL(name, dir), "utf8").replace(/^\s*\/\/.*$/gm, "");
      for (const m of source.matchAll(/"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*/g)) {
        const joined = [...m[0].matchAll(/"((?:[^"\\\n]|\\.)*)"/g)].map((p) => p[1]).join("");
        if (hasCyrillic(joined)) out.push(joined.replace(/\\"/g, '"').replace(/\{\}/g, "42"));
      }
    }
  }
  return out;
}

describe("back-end texts in English", () => {
  const texts = backendRussianTexts();

  it("finds the back end's texts", () => {
    expect(texts).toContain("Система сбалансирована");
    expect(texts).toContain("Стартер: загрузка ассетов 42 MB/s (CPU 42%, GPU 42%)");
  });

  it("translates every Russian text those commands write", () => {
    const missing = texts.filter((t) => {
      const en = englishFor(t);
      return en === null || hasCyrillic(en);
    });
    expect(missing).toEqual([]);
  });

  it.each([
    ["Система сбалансирована", "The system is balanced"],
    ["CPU 97% при GPU 31%. Процессор не успевает обрабатывать кадры — FPS ограничен ЦП, а не видеокартой.",
      "CPU 97% with GPU 31%. The processor cannot keep up with the frames — FPS is limited by the CPU, not the graphics card."],
    ["VRAM заполнена на 95% (11700 МБ / 12288 МБ). CS2 выгружает текстуры в ОЗУ — фризы неизбежны.",
      "VRAM is 95% full (11700 MB / 12288 MB). CS2 is moving textures out to RAM — stutters are unavoidable."],
    // Names go through untouched; an exact text wins over a pattern that would also fit it.
    ["Закрыть Teams.exe перед запуском CS2", "Close Teams.exe before starting CS2"],
    ["Закрыть Chrome (каждая вкладка 100–300 МБ) и Discord перед запуском CS2",
      "Close Chrome (each tab takes 100–300 MB) and Discord before starting CS2"],
    // The list of culprits is translated inside the sentence, not swallowed by the item row.
    ["Обнаружены процессы конкурирующие с CS2 за ресурсы: chrome.exe (12% CPU, 900 МБ), Discord.exe (3% CPU, 310 МБ)",
      "Processes competing with CS2 for resources: chrome.exe (12% CPU, 900 MB), Discord.exe (3% CPU, 310 MB)"],
    ["1 мешающих процесса отнимают 7% CPU", "1 interfering process takes 7% CPU"],
    ["3 мешающих процесса отнимают 25% CPU", "3 interfering processes take 25% CPU"],
    ["Обнаружено 1 критических проблем — немедленно требует внимания", "1 critical problem found — needs attention now"],
    ["Фоновый I/O: 64 MB/s — Defender/Update конкурирует с CS2", "Background I/O: 64 MB/s — Defender/Update competing with CS2"],
  ])("%s", (ru, en) => expect(backendText(ru, "en")).toEqual({ text: en, lang: "en" }));

  it("leaves Russian, English and unknown texts as they came", () => {
    expect(backendText("Система сбалансирована", "ru")).toEqual({ text: "Система сбалансирована", lang: "ru" });
    expect(backendText("CPU spike: 97%", "en")).toEqual({ text: "CPU spike: 97%", lang: "en" });
    expect(backendText("Новый текст, которого нет", "en")).toEqual({ text: "Новый текст, которого нет", lang: "ru" });
    // A pattern matches the whole text only.
    expect(englishFor("Система сбалансирована!")).toBeNull();
  });
});
