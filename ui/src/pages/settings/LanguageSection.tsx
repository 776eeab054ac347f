import { Languages } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Section } from "../../components/ui/Section";
import { setLanguage } from "../../i18n";
import { Choice } from "./Choice";

export function LanguageSection() {
  const { t, i18n } = useTranslation();
  const lang = i18n.language === "en" ? "en" : "ru";
  return (
    <Section icon={<Languages className="h-4 w-4" />} title={t("settings.languageTitle")} description={t("settings.languageText")}>
      <div className="flex gap-2">
        <Choice active={lang === "ru"} onClick={() => setLanguage("ru")}>
          <span className="font-mono text-[11px] text-muted-foreground">RU</span>
          {t("settings.russian")}
        </Choice>
        <Choice active={lang === "en"} onClick={() => setLanguage("en")}>
          <span className="font-mono text-[11px] text-muted-foreground">EN</span>
          {t("settings.english")}
        </Choice>
      </div>
    </Section>
  );
}
