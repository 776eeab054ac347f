import { useTranslation } from "react-i18next";
import { registerTexts } from "../../i18n";
import { PageHeader } from "../../components/ui/Section";
import { useGameDetection } from "../../hooks/useGameDetection";
import { AboutSection } from "./AboutSection";
import { AppearanceSection } from "./AppearanceSection";
import { BackupsSection } from "./BackupsSection";
import { DetectionSection } from "./DetectionSection";
import { LanguageSection } from "./LanguageSection";
import { LaunchOptionsSection } from "./LaunchOptionsSection";
import { texts } from "./texts";

registerTexts("settings", texts);

export default function SettingsPage() {
  const { t } = useTranslation();
  useGameDetection();
  return (
    <div>
      <PageHeader title={t("settings.title")} />
      <div className="flex flex-col gap-5 pb-8">
        <div className="grid gap-5 md:grid-cols-2">
          <LanguageSection />
          <AppearanceSection />
        </div>
        <DetectionSection />
        <LaunchOptionsSection />
        <BackupsSection />
        <AboutSection />
      </div>
    </div>
  );
}
