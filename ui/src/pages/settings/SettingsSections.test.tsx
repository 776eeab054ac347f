// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setTransportForTests } from "../../lib/client";
import type { Transport } from "../../lib/transport";
import type { Cs2Detection } from "../../lib/types";
import { initialGameState, useGameStore } from "../../stores/game";
import { setLanguage } from "../../i18n";
import { notify } from "../../lib/toast";
import { CommandError } from "../../lib/errors";
import { AboutSection } from "./AboutSection";
import { texts } from "./texts";
import { AppearanceSection } from "./AppearanceSection";
import { BackupsSection } from "./BackupsSection";
import { DetectionSection } from "./DetectionSection";
import { LanguageSection } from "./LanguageSection";
import { LaunchOptionsSection } from "./LaunchOptionsSection";

const detection: Cs2Detection = {
  found: true,
  install_path: "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive",
  cfg_path: "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\csgo\\cfg",
  userdata_cfg_path: "C:\\Steam\\userdata\\77\\730\\local\\cfg",
  steam_id: "77",
  steam_profiles: [],
};

let calls: [string, Record<string, unknown>][] = [];
function answer(replies: Record<string, unknown>) {
  calls = [];
  setTransportForTests({
    kind: "sample",
    invoke: async (command, args) => {
      calls.push([command, args]);
      const r = replies[command];
      if (r instanceof Error) throw r;
      return r ?? null;
    },
  } as Transport);
}
const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => useGameStore.setState({ ...initialGameState }));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  act(() => setLanguage("ru"));
});

describe("launch options editor", () => {
  it("ticks what Steam has, and saves the result into Steam's folder for the profile", async () => {
    answer({ get_cs2_launch_options: "-novid -high" });
    useGameStore.setState({ detection });
    render(<LaunchOptionsSection />);
    await settle();

    expect(calls[0]).toEqual(["get_cs2_launch_options", { steamPath: "C:\\Steam", steamId: "77" }]);
    expect(screen.getByTestId("launch-result").textContent).toBe("-novid -high");
    expect(screen.getByText("Текущие в Steam:", { exact: false }).textContent).toContain("-novid -high");

    fireEvent.click(screen.getByLabelText(/-tickrate 128/));
    fireEvent.click(screen.getByRole("button", { name: /Сохранить в Steam/ }));
    await settle();
    expect(calls.at(-1)).toEqual([
      "set_cs2_launch_options",
      { steamPath: "C:\\Steam", steamId: "77", options: "-novid -high -tickrate 128" },
    ]);
  });

  it("keeps Steam's options it does not know, editable, after the ticked ones", async () => {
    answer({ get_cs2_launch_options: "-freq 240 -novid +cl_interp_ratio 1" });
    useGameStore.setState({ detection });
    render(<LaunchOptionsSection />);
    await settle();
    const others = screen.getByLabelText(/Другие опции/) as HTMLInputElement;
    expect(others.value).toBe("-freq 240 +cl_interp_ratio 1");
    fireEvent.change(others, { target: { value: "-freq 240" } });
    fireEvent.click(screen.getByRole("button", { name: /Сохранить в Steam/ }));
    await settle();
    expect(calls.at(-1)).toEqual(["set_cs2_launch_options", { steamPath: "C:\\Steam", steamId: "77", options: "-novid -freq 240" }]);
  });

  it("while Steam runs warns in the user's language and saves only when told to anyway", async () => {
    answer({
      get_cs2_launch_options: "-novid",
      check_steam_running: { running: true, warning_en: "x", warning_ru: "x" },
    });
    useGameStore.setState({ detection });
    render(<LaunchOptionsSection />);
    await settle();
    expect(screen.getByTestId("steam-running").textContent).toContain("При выходе Steam перезаписывает localconfig.vdf");

    const saveButton = screen.getByRole("button", { name: /Сохранить в Steam/ });
    fireEvent.click(saveButton);
    await settle();
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Отмена" }));
    await settle();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(calls.map((c) => c[0])).not.toContain("set_cs2_launch_options");

    fireEvent.click(saveButton);
    await settle();
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Всё равно сохранить" }));
    await settle();
    expect(calls.at(-1)).toEqual(["set_cs2_launch_options", { steamPath: "C:\\Steam", steamId: "77", options: "-novid" }]);

    act(() => setLanguage("en"));
    expect(screen.getByTestId("steam-running").textContent).toContain("Steam rewrites localconfig.vdf when it exits");
    act(() => setLanguage("ru"));
  });

  it("learns that Steam started only when saving, and asks then", async () => {
    answer({ get_cs2_launch_options: "-novid" });
    useGameStore.setState({ detection });
    render(<LaunchOptionsSection />);
    await settle();
    expect(screen.queryByTestId("steam-running")).toBeNull();
    answer({ check_steam_running: { running: true, warning_en: "x", warning_ru: "x" } });
    fireEvent.click(screen.getByRole("button", { name: /Сохранить в Steam/ }));
    await settle();
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    expect(screen.getByTestId("steam-running")).toBeTruthy();
    expect(calls.map((c) => c[0])).toEqual(["check_steam_running"]);
  });

  it("without a game offers no save and tells how to copy by hand", async () => {
    answer({});
    useGameStore.setState({ detection: { ...detection, found: false, steam_id: null, install_path: null, userdata_cfg_path: null } });
    render(<LaunchOptionsSection />);
    await settle();
    expect(calls).toEqual([]);
    expect(screen.queryByRole("button", { name: /Сохранить в Steam/ })).toBeNull();
    expect(screen.getByText(/CS2 не найден — скопируй вручную/)).toBeTruthy();
    expect(screen.getByTestId("launch-result").textContent).toBe("-novid -nojoy +exec autoexec +fps_max 0");
  });
});

describe("backups list", () => {
  const backup = { filename: "autoexec_1700000000.cfg", path: "/b/autoexec_1700000000.cfg", size_bytes: 100, created_at: "unknown" };

  it("asks first, showing the backup's first lines, then restores into the detected folder", async () => {
    answer({ list_backups: [{ ...backup, preview: "sensitivity 2.2\nbind q lastinv" }] });
    useGameStore.setState({ detection });
    render(<BackupsSection />);
    await settle();
    expect(screen.getByText("100 B", { exact: false })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Восстановить/ }));
    await settle();
    expect(calls.map((c) => c[0])).not.toContain("restore_backup");
    const dialog = screen.getByRole("alertdialog");
    expect(screen.getByTestId("backup-preview").textContent).toBe("sensitivity 2.2\nbind q lastinv");

    fireEvent.click(within(dialog).getByRole("button", { name: "Отмена" }));
    await settle();
    expect(calls.map((c) => c[0])).not.toContain("restore_backup");

    fireEvent.click(screen.getByRole("button", { name: /Восстановить/ }));
    await settle();
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Восстановить" }));
    await settle();
    expect(calls).toContainEqual(["restore_backup", { backupPath: backup.path, cfgPath: detection.cfg_path }]);
    expect(calls.at(-1)![0]).toBe("list_backups");
  });

  it("keeps restore disabled while the game is not found, and shows the empty state", async () => {
    answer({ list_backups: [backup] });
    render(<BackupsSection />);
    await settle();
    expect((screen.getByRole("button", { name: /Восстановить/ }) as HTMLButtonElement).disabled).toBe(true);
    cleanup();

    answer({ list_backups: [] });
    render(<BackupsSection />);
    await settle();
    expect(screen.getByText("Нет резервных копий")).toBeTruthy();
  });
});

describe("why the game was not found", () => {
  const none: Cs2Detection = { found: false, install_path: null, cfg_path: null, userdata_cfg_path: null, steam_id: null, steam_profiles: [] };
  const profile = { steam_id: "77", userdata_cfg_path: "C:\\Steam\\userdata\\77\\730\\local\\cfg", last_modified_unix: null };

  it.each([
    ["no Steam", { detection: none, gameError: null }, /не найден Steam/],
    ["Steam without the game", { detection: { ...none, steam_profiles: [profile] }, gameError: null }, /Steam найден, но CS2 нет/],
    ["a folder without the game", { detection: none, gameError: "cs2.exe не найден в указанной папке: D:\\x" }, /В выбранной папке нет CS2/],
  ])("%s: says why and offers the folder picker", async (_name, state, reason) => {
    answer({});
    useGameStore.setState(state);
    render(<DetectionSection />);
    expect(screen.getByTestId("not-found-reason").textContent).toMatch(reason);
    expect(screen.getByRole("button", { name: "Указать папку" })).toBeTruthy();
    cleanup();
  });

  it("shows a known error localised, with the raw text as detail; nothing when found", () => {
    answer({});
    useGameStore.setState({ detection: none, gameError: "cs2.exe не найден в указанной папке: D:\\x" });
    render(<DetectionSection />);
    expect(screen.getByText(/Выберите папку Counter-Strike Global Offensive/)).toBeTruthy();
    expect(screen.getByText("cs2.exe не найден в указанной папке: D:\\x")).toBeTruthy();
    cleanup();
    useGameStore.setState({ detection, gameError: null });
    render(<DetectionSection />);
    expect(screen.queryByTestId("not-found-reason")).toBeNull();
  });
});

describe("about section", () => {
  const info = (os: object) => ({
    cpu: { brand: "X", cores: 1, logical_processors: 1, frequency_mhz: 1 },
    gpus: [],
    ram: { total_mb: 1, available_mb: 1 },
    os,
  });

  it("shows the platform the back end reports, kernel included where there is one", async () => {
    for (const [os, line] of [
      [{ name: "Debian GNU/Linux", version: "12 (bookworm)", arch: "x86_64", kernel: "6.1.0-18-amd64" },
        "Debian GNU/Linux 12 (bookworm) · 6.1.0-18-amd64 · x86_64"],
      [{ name: "Windows", version: "11 (22631)", arch: "x86_64", kernel: null }, "Windows 11 (22631) · x86_64"],
      [{ name: "Windows", version: "Unknown", arch: "x86_64", kernel: null }, "Windows · x86_64"],
    ] as const) {
      useGameStore.setState({ ...initialGameState });
      answer({ get_system_info: info(os) });
      render(<AboutSection />);
      await settle();
      expect(screen.getByTestId("about-platform").textContent).toBe(line);
      expect(calls).toEqual([["get_system_info", {}]]);
      cleanup();
    }
  });
});

describe("languages", () => {
  const none: Cs2Detection = { found: false, install_path: null, cfg_path: null, userdata_cfg_path: null, steam_id: null, steam_profiles: [] };
  const backup = { filename: "autoexec_1700000000.cfg", path: "/b/autoexec_1700000000.cfg", size_bytes: 2048, created_at: "1700000000", preview: "" };
  const system_info = {
    cpu: { brand: "X", cores: 1, logical_processors: 1, frequency_mhz: 1 },
    gpus: [],
    ram: { total_mb: 1, available_mb: 1 },
    os: { name: "Windows", version: "11 (22631)", arch: "x86_64", kernel: null },
  };
  const page = () => (
    <>
      <LanguageSection />
      <AppearanceSection />
      <DetectionSection />
      <LaunchOptionsSection />
      <BackupsSection />
      <AboutSection />
    </>
  );
  // Cyrillic in the page's text, or in a label or title a screen reader reads out.
  const russianLeft = () => {
    const found: string[] = [...((document.body.textContent ?? "").match(/[А-Яа-яЁё]+/g) ?? [])];
    for (const el of document.body.querySelectorAll("[aria-label], [title], [placeholder]"))
      for (const attr of ["aria-label", "title", "placeholder"])
        if (/[А-Яа-яЁё]/.test(el.getAttribute(attr) ?? "")) found.push(`${attr}=${el.getAttribute(attr)}`);
    return found;
  };

  it.each([
    ["the game found, with backups", detection, [backup], ""],
    ["no game and no backups", none, [], null],
  ])("in English nothing Russian is left: %s", async (_name, state, backups, current) => {
    answer({ list_backups: backups, get_cs2_launch_options: current, get_system_info: system_info });
    useGameStore.setState({ detection: state });
    act(() => setLanguage("en"));
    render(page());
    await settle();
    expect(russianLeft()).toEqual([]);
    expect(screen.getByText("Launch Options")).toBeTruthy();
  });

  it.each([
    ["ru", "Опция +exec autoexec обязательна, иначе autoexec.cfg не применится. Нажми «Сохранить в Steam» чтобы применить автоматически."],
    ["en", "The option +exec autoexec is required, otherwise autoexec.cfg will not be applied. Press “Save to Steam” to apply it automatically."],
  ] as const)("%s: the warning keeps the option as code inside one sentence", async (lang, sentence) => {
    answer({ get_cs2_launch_options: "-novid" });
    useGameStore.setState({ detection });
    act(() => setLanguage(lang));
    render(<LaunchOptionsSection />);
    await settle();
    const code = screen.getAllByText("+exec autoexec").find((el) => el.tagName === "CODE" && el.closest("p"));
    expect(code?.closest("p")?.textContent).toBe(sentence);
  });

  it.each([
    ["ru", "Launch options сохранены в Steam!", "Ошибка сохранения: boom", "Восстановлено из autoexec_1700000000.cfg"],
    ["en", "Launch options saved to Steam!", "Save failed: boom", "Restored from autoexec_1700000000.cfg"],
  ] as const)("%s: the toasts carry the values they report", async (lang, saved, failed, restored) => {
    const success = vi.spyOn(notify, "success").mockImplementation(() => 0);
    const error = vi.spyOn(notify, "error").mockImplementation(() => 0);
    answer({ get_cs2_launch_options: "-novid", list_backups: [backup], get_system_info: system_info });
    useGameStore.setState({ detection });
    act(() => setLanguage(lang));
    render(page());
    await settle();

    const own = texts[lang];
    const save = screen.getAllByRole("button").find((b) => b.textContent === own.launch.save)!;
    fireEvent.click(save);
    await settle();
    expect(success).toHaveBeenLastCalledWith(saved);

    answer({ set_cs2_launch_options: new CommandError("boom"), list_backups: [backup], get_system_info: system_info });
    fireEvent.click(save);
    await settle();
    expect(error).toHaveBeenLastCalledWith(failed, {});

    fireEvent.click(screen.getByRole("button", { name: own.backups.restore }));
    await settle();
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: own.restore.confirm }));
    await settle();
    expect(success).toHaveBeenLastCalledWith(restored);
  });
});
