// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, describe, expect, it } from "vitest";
import "../../i18n";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";

afterEach(cleanup);

describe("language switch", () => {
  it("starts in Russian, flips every shell text to English and remembers the choice", () => {
    render(
      <MemoryRouter initialEntries={["/pros"]}>
        <Sidebar />
        <TopBar />
      </MemoryRouter>,
    );
    const labels = () => screen.getAllByRole("link").map((a) => a.getAttribute("title"));
    expect(labels()).toEqual(["Обзор", "Конструктор", "Бинды", "Про-игроки", "Анализатор", "Железо", "Оптимизация", "Настройки"]);
    expect(screen.getByRole("link", { name: /Про-игроки/ }).getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("button", { name: "Свернуть" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Язык" }));
    expect(labels()).toEqual(["Dashboard", "Constructor", "Binds", "Pro Players", "Analyzer", "Hardware", "Optimizer", "Settings"]);
    expect(screen.getByRole("button", { name: "Language" }).textContent).toBe("RU");
    expect(screen.getByRole("button", { name: "Minimize" })).toBeTruthy();
    expect(localStorage.getItem("halvex.app.lang")).toBe("en");
  });
});
