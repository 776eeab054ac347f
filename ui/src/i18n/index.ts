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
