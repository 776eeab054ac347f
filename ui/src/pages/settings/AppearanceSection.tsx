import { Moon, Palette, Sun } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Section } from "../../components/ui/Section";
import { registerTexts } from "../../i18n";
import { useThemeStore } from "../../stores/theme";
import { Choice } from "./Choice";
import { texts } from "./texts";

registerTexts("settings", texts);

export function AppearanceSection() {
  const { t } = useTranslation();
  const { t: tPage } = useTranslation("settings");
  const theme = useThemeStore((s) => s.theme);
  const setTheme = useThemeStore((s) => s.setTheme);
  return (
    <Section icon={<Palette className="h-4 w-4" />} title={t("settings.appearance")}>
      <div className="flex gap-2">
        <Choice active={theme === "dark"} onClick={() => setTheme("dark")}>
          <Moon className="h-4 w-4" />
          {tPage("appearance.dark")}
        </Choice>
        <Choice active={theme === "light"} onClick={() => setTheme("light")}>
          <Sun className="h-4 w-4" />
          {tPage("appearance.light")}
        </Choice>
      </div>
    </Section>
  );
}
