import { Crosshair, Download, FolderOpen, Gamepad2, Loader2, Monitor, MousePointer2, RotateCcw, Send, Upload, Volume2, LayoutDashboard } from "lucide-react";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { AutoexecPreviewDialog } from "../../components/AutoexecPreviewDialog";
import { Button } from "../../components/ui/Button";
import { PageHeader } from "../../components/ui/Section";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../../components/ui/Tabs";
import { Tooltip, TooltipProvider } from "../../components/ui/Tooltip";
import { useGameDetection } from "../../hooks/useGameDetection";
import { registerTexts } from "../../i18n";
import { CrosshairTab } from "./CrosshairTab";
import { GameTab } from "./GameTab";
import { HudTab } from "./HudTab";
import { MouseTab } from "./MouseTab";
import { SoundTab } from "./SoundTab";
import { NS, texts } from "./texts";
import { useConstructorActions } from "./useConstructorActions";
import { VideoTab } from "./VideoTab";

registerTexts(NS, texts);

const TABS = [
  { id: "crosshair", icon: Crosshair },
  { id: "hud", icon: LayoutDashboard },
  { id: "mouse", icon: MousePointer2 },
  { id: "sound", icon: Volume2 },
  { id: "video", icon: Monitor },
  { id: "game", icon: Gamepad2 },
] as const;

export default function ConstructorPage() {
  const { t } = useTranslation(NS);
  const { detection, loading: detecting } = useGameDetection();
  const a = useConstructorActions();
  const fileInput = useRef<HTMLInputElement>(null);

  return (
    <TooltipProvider>
      <PageHeader title={t("title")} subtitle={t("subtitle")}>
        <div className="flex flex-wrap items-center justify-end gap-2">
          <Tooltip content={t("actions.profileTip")}>
            <Button size="sm" variant="outline" onClick={() => fileInput.current?.click()}>
              <FolderOpen className="h-3.5 w-3.5" />
              {t("actions.profile")}
            </Button>
          </Tooltip>
          <Tooltip content={t("actions.saveTip")}>
            <Button size="sm" variant="outline" onClick={a.saveProfile} aria-label={t("actions.saveTip")}>
              <Download className="h-3.5 w-3.5" />
              {t("actions.save")}
            </Button>
          </Tooltip>
          <Button size="sm" variant="secondary" disabled={a.loading || !detection?.found} onClick={() => void a.loadFromCs2()}>
            {a.loading || detecting ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Upload className="h-3.5 w-3.5" />}
            {t("actions.loadCs2")}
          </Button>
          <Tooltip content={t("actions.resetTip")}>
            <Button size="sm" variant="outline" disabled={!a.hasConfig && !detection?.found} onClick={() => void a.reset()}>
              <RotateCcw className="h-3.5 w-3.5" />
              {t("actions.reset")}
            </Button>
          </Tooltip>
          <Tooltip content={t("actions.applyAllTip")}>
            <Button size="sm" variant="primary" disabled={a.writing || !detection?.found} onClick={a.openApplyAll}>
              <Send className="h-3.5 w-3.5" />
              {t("actions.applyAll")}
            </Button>
          </Tooltip>
          <input
            ref={fileInput}
            type="file"
            accept=".json"
            className="hidden"
            aria-hidden="true"
            tabIndex={-1}
            data-testid="profile-input"
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = "";
              if (file) void a.loadProfileFile(file);
            }}
          />
        </div>
      </PageHeader>

      <Tabs defaultValue="crosshair">
        <TabsList label={t("title")}>
          {TABS.map(({ id, icon: Icon }) => (
            <TabsTrigger key={id} value={id}>
              <Icon className="h-4 w-4" />
              {t(`tabs.${id}`)}
            </TabsTrigger>
          ))}
        </TabsList>
        <TabsContent value="crosshair">
          <CrosshairTab />
        </TabsContent>
        <TabsContent value="hud">
          <HudTab />
        </TabsContent>
        <TabsContent value="mouse">
          <MouseTab />
        </TabsContent>
        <TabsContent value="sound">
          <SoundTab />
        </TabsContent>
        <TabsContent value="video">
          <VideoTab />
        </TabsContent>
        <TabsContent value="game">
          <GameTab />
        </TabsContent>
      </Tabs>

      {a.preview && (
        <AutoexecPreviewDialog
          open
          onOpenChange={(open) => !open && a.closePreview()}
          result={a.preview}
          cfgPath={a.cfgPath}
          writing={a.writing}
          onConfirm={() => void a.confirmWrite()}
        />
      )}
    </TooltipProvider>
  );
}
