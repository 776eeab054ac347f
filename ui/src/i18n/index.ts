import i18n from "i18next";
import { initReactI18next } from "react-i18next";
import { interfaceLanguage, readStoredLanguage, storeLanguage, type Lang } from "../lib/language";
import { resources } from "./resources";

void i18n.use(initReactI18next).init({
  resources,
  lng: interfaceLanguage(readStoredLanguage()),
  fallbackLng: "en",
  interpolation: { escapeValue: false },
  returnNull: false,
});
document.documentElement.lang = i18n.language;
i18n.on("languageChanged", (lng) => {
  document.documentElement.lang = lng;
});

/** Switches the interface at once and remembers the choice. */
export function setLanguage(lang: Lang) {
  storeLanguage(lang);
  void i18n.changeLanguage(lang);
}

export function currentLanguage(): Lang {
  return i18n.language === "en" ? "en" : "ru";
}

export default i18n;

/**
 * Adds a page's texts under its own namespace; each page registers its texts when its chunk
 * loads (`useTranslation(ns)` then finds them), so the shell's bundle carries only its own.
 */
export function registerTexts(ns: string, texts: { en: Record<string, unknown>; ru: Record<string, unknown> }) {
  if (!i18n.hasResourceBundle("en", ns)) i18n.addResourceBundle("en", ns, texts.en, true, true);
  if (!i18n.hasResourceBundle("ru", ns)) i18n.addResourceBundle("ru", ns, texts.ru, true, true);
}
