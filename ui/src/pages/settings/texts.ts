// The Settings page's own texts (the shell's shared ones live in i18n/resources.ts).
export const texts = {
  en: {
    notFound: {
      no_steam: "No Steam installation with a game profile was found on this computer.",
      no_game: "Steam was found, but CS2 is in none of its libraries.",
      folder_rejected: "The chosen folder does not contain CS2.",
      hint: "Choose the game folder yourself: …/steamapps/common/Counter-Strike Global Offensive.",
      pick: "Choose folder",
      pickTitle: "Choose the Counter-Strike 2 folder",
    },
    launch: {
      others: "Other options",
      othersHint: "Options Halvex does not know, kept from Steam and written after the ticked ones.",
    },
    restore: {
      title: "Restore {{filename}}?",
      text: "It replaces the current autoexec.cfg. A dated copy of the current file is kept among the backups first.",
      preview: "Start of the backup",
      empty: "(empty file)",
      confirm: "Restore",
      cancel: "Cancel",
    },
  },
  ru: {
    notFound: {
      no_steam: "На этом компьютере не найден Steam с профилем игры.",
      no_game: "Steam найден, но CS2 нет ни в одной из его библиотек.",
      folder_rejected: "В выбранной папке нет CS2.",
      hint: "Укажите папку игры вручную: …/steamapps/common/Counter-Strike Global Offensive.",
      pick: "Указать папку",
      pickTitle: "Укажите папку Counter-Strike 2",
    },
    launch: {
      others: "Другие опции",
      othersHint: "Опции, которых Halvex не знает: сохраняются из Steam и записываются после отмеченных.",
    },
    restore: {
      title: "Восстановить {{filename}}?",
      text: "Текущий autoexec.cfg будет заменён. Перед этим его датированная копия сохранится среди резервных копий.",
      preview: "Начало резервной копии",
      empty: "(пустой файл)",
      confirm: "Восстановить",
      cancel: "Отмена",
    },
  },
};
