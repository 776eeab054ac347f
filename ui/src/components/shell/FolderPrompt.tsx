import { FolderOpen } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { answerFolderPrompt, useFolderPromptStore } from "../../stores/folderPrompt";
import { Button } from "../ui/Button";

export function FolderPrompt() {
  const { t } = useTranslation();
  const title = useFolderPromptStore((s) => s.title);
  const [value, setValue] = useState("");
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (title !== null) {
      setValue("");
      setTimeout(() => input.current?.focus(), 0);
    }
  }, [title]);

  if (title === null) return null;
  const submit = () => answerFolderPrompt(value.trim() === "" ? null : value.trim());
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-6 backdrop-blur-sm"
      onMouseDown={(e) => e.target === e.currentTarget && answerFolderPrompt(null)}
    >
      <div role="dialog" aria-modal="true" aria-label={title} className="panel w-full max-w-lg bg-card p-5">
        <div className="flex items-center gap-3">
          <FolderOpen className="h-5 w-5 text-primary" />
          <h2 className="text-base font-semibold">{title}</h2>
        </div>
        <input
          ref={input}
          value={value}
          onChange={(e) => setValue(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") submit();
            if (e.key === "Escape") answerFolderPrompt(null);
          }}
          spellCheck={false}
          placeholder="C:\Program Files (x86)\Steam\steamapps\common\Counter-Strike Global Offensive"
          className="mt-4 h-10 w-full rounded-md border bg-background px-3 font-mono text-sm outline-none focus:border-primary/60 focus:ring-2 focus:ring-primary/20"
        />
        <div className="mt-5 flex justify-end gap-2">
          <Button variant="ghost" onClick={() => answerFolderPrompt(null)}>
            {t("folderPrompt.cancel")}
          </Button>
          <Button variant="primary" onClick={submit}>
            {t("folderPrompt.choose")}
          </Button>
        </div>
      </div>
    </div>
  );
}
