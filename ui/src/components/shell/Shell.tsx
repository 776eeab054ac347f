import { useEffect } from "react";
import { Outlet } from "react-router-dom";
import { Toaster } from "sonner";
import { setFolderPrompter } from "../../lib/client";
import { promptForFolder } from "../../stores/folderPrompt";
import { gameLoader } from "../../stores/loader";
import { applyTheme, useThemeStore } from "../../stores/theme";
import { runUpdateCheck } from "../../stores/update";
import { FolderPrompt } from "./FolderPrompt";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { UpdateBanner } from "./UpdateBanner";

let startupDone = false;

export function Shell() {
  const theme = useThemeStore((s) => s.theme);

  useEffect(() => applyTheme(theme), [theme]);

  useEffect(() => {
    setFolderPrompter(promptForFolder);
    if (startupDone) return;
    startupDone = true;
    void gameLoader.autoLoad();
    void runUpdateCheck();
  }, []);

  return (
    <div className="relative flex h-full overflow-hidden bg-background">
      <div className="frame-grid pointer-events-none absolute inset-0" aria-hidden="true" />
      <div
        className="pointer-events-none absolute -top-40 left-1/2 h-80 w-[720px] -translate-x-1/2 rounded-full bg-primary/10 blur-3xl"
        aria-hidden="true"
      />
      <Sidebar />
      <div className="relative flex min-w-0 flex-1 flex-col">
        <TopBar />
        <UpdateBanner />
        <main className="relative min-h-0 flex-1 overflow-y-auto">
          <div className="mx-auto w-full max-w-5xl px-8 py-7">
            <Outlet />
          </div>
        </main>
      </div>
      <FolderPrompt />
      <Toaster
        position="bottom-right"
        theme={theme}
        closeButton
        toastOptions={{
          classNames: {
            toast: "!font-sans !bg-card !text-foreground !border !border-border !rounded-lg !shadow-xl",
            description: "!text-muted-foreground",
            success: "!border-success/50 [&_[data-icon]]:!text-success",
            error: "!border-danger/60 [&_[data-icon]]:!text-danger [&_[data-title]]:!text-danger",
            info: "!border-primary/50 [&_[data-icon]]:!text-primary",
            actionButton: "!bg-primary !text-primary-foreground !font-semibold",
            closeButton: "!bg-card !border-border !text-muted-foreground",
          },
        }}
      />
    </div>
  );
}
