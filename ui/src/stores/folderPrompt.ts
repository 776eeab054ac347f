import { create } from "zustand";

// The serve mode's folder picker: a dialog of the page's own, answered through a promise.
interface FolderPromptState {
  title: string | null;
  resolve: ((path: string | null) => void) | null;
}

export const useFolderPromptStore = create<FolderPromptState>()(() => ({ title: null, resolve: null }));

export function promptForFolder(title: string): Promise<string | null> {
  const pending = useFolderPromptStore.getState().resolve;
  pending?.(null);
  return new Promise((resolve) => useFolderPromptStore.setState({ title, resolve }));
}

export function answerFolderPrompt(path: string | null) {
  const { resolve } = useFolderPromptStore.getState();
  useFolderPromptStore.setState({ title: null, resolve: null });
  resolve?.(path);
}
