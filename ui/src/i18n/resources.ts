// The shell's own texts; each page registers its own namespace from its folder (registerTexts).
export const resources = {
  en: {
    translation: {
      nav: {
        dashboard: "Dashboard",
        constructor: "Constructor",
        binds: "Binds",
        pros: "Pro Players",
        analyzer: "Analyzer",
        hardware: "Hardware",
        optimizer: "Optimizer",
        settings: "Settings",
      },
      common: {
        minimize: "Minimize",
        close: "Close",
        download: "Download",
        later: "Later",
        language: "Language",
      },
      update: {
        title: "Halvex {{version}} is available",
        description: "Download the new installer and run it over the current version.",
      },
      settings: {
        title: "Settings",
        appearance: "Appearance",
        languageTitle: "Application language",
        languageText: "The first launch follows your system language. You can override it here.",
        russian: "Russian",
        english: "English",
      },
    },
  },
  ru: {
    translation: {
      nav: {
        dashboard: "Обзор",
        constructor: "Конструктор",
        binds: "Бинды",
        pros: "Про-игроки",
        analyzer: "Анализатор",
        hardware: "Железо",
        optimizer: "Оптимизация",
        settings: "Настройки",
      },
      common: {
        minimize: "Свернуть",
        close: "Закрыть",
        download: "Скачать",
        later: "Позже",
        language: "Язык",
      },
      update: {
        title: "Доступна Halvex {{version}}",
        description: "Скачай новый installer и запусти его поверх текущей версии.",
      },
      settings: {
        title: "Настройки",
        appearance: "Внешний вид",
        languageTitle: "Язык приложения",
        languageText: "Первый запуск берет язык системы. Здесь можно переопределить его вручную.",
        russian: "Русский",
        english: "English",
      },
    },
  },
} as const;
