// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import App from "../../App";
import "../../i18n";
import { access, setTransportForTests } from "../../lib/client";
import type { Transport } from "../../lib/transport";

afterEach(cleanup);

it("once the access is lost, the whole interface gives way to the reopen screen and calls nothing", async () => {
  const invoke = vi.fn(async () => null);
  setTransportForTests({ kind: "serve", invoke, listen: () => () => undefined } as unknown as Transport);
  act(() => access.lose());
  render(<App />);
  await act(() => new Promise((r) => setTimeout(r, 50)));
  expect(screen.getByTestId("reopen-screen").textContent).toContain("halvex serve");
  expect(screen.queryByRole("navigation")).toBeNull();
  expect(invoke).not.toHaveBeenCalled();
});
