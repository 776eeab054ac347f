import { describe, expect, it, vi } from "vitest";
import { Access, ACCESS_LOST, chooseTransport, SHELL_KEY, TOKEN_KEY, type HostWindow } from "./transport";

function fakeWindow(over: Partial<HostWindow> & { href?: string } = {}): HostWindow & { stored: Map<string, string> } {
  const url = new URL(over.href ?? "http://127.0.0.1:4000/");
  const stored = new Map<string, string>();
  const win = {
    location: { protocol: url.protocol, hash: url.hash, pathname: url.pathname, search: url.search },
    history: {
      replaceState: vi.fn((_d: unknown, _u: string, next?: string) => {
        win.location.hash = next ? new URL(next, url).hash : "";
      }),
    },
    sessionStorage: {
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => void stored.set(k, v),
    },
    fetch: vi.fn(),
    open: vi.fn(),
    stored,
    ...over,
  };
  return win as never;
}

describe("transport choice", () => {
  it.each([
    ["bridge present", { webkit: { messageHandlers: { bridge: { postMessage: vi.fn() } } }, href: "app://localhost/index.html" }, "desktop"],
    ["bridge wins over a token", { webkit: { messageHandlers: { bridge: { postMessage: vi.fn() } } }, href: "http://127.0.0.1:1/#token=x" }, "desktop"],
    ["http with a token in the address", { href: "http://127.0.0.1:4000/#token=abc" }, "serve"],
    ["http without a token", { href: "http://127.0.0.1:4000/" }, "locked"],
    ["custom scheme without the bridge", { href: "app://localhost/index.html" }, "locked"],
    ["empty handler table", { webkit: { messageHandlers: {} }, href: "http://localhost:1420/" }, "locked"],
  ])("%s", (_name, over, kind) => {
    expect(chooseTransport(fakeWindow(over as never)).kind).toBe(kind);
  });

  it("answers sample data on the development server only", () => {
    const t = chooseTransport(fakeWindow({ href: "http://localhost:1420/" }), () => null, () => import("./sampleData"));
    expect(t.kind).toBe("sample");
  });

  it("without a token sends nothing and marks the access lost", async () => {
    const access = new Access();
    const win = fakeWindow({ href: "http://127.0.0.1:4000/#/settings" });
    const t = chooseTransport(win, () => null, null, access);
    expect(access.isLost()).toBe(true);
    expect(String(await t.invoke("detect_cs2", {}).catch((e) => e))).toBe(ACCESS_LOST);
    expect(win.fetch).not.toHaveBeenCalled();
  });

  it("moves the token out of the address into the session, and finds it there after a reload", () => {
    const win = fakeWindow({ href: "http://127.0.0.1:4000/#token=s3cr3t-TOKEN_x" });
    expect(chooseTransport(win).kind).toBe("serve");
    expect(win.stored.get(TOKEN_KEY)).toBe("s3cr3t-TOKEN_x");
    expect(win.location.hash).toBe("#/");

    const reloaded = fakeWindow({ href: "http://127.0.0.1:4000/#/settings" });
    reloaded.stored.set(TOKEN_KEY, "s3cr3t-TOKEN_x");
    expect(chooseTransport(reloaded).kind).toBe("serve");
    expect(reloaded.location.hash).toBe("#/settings");
  });
});

describe("desktop bridge", () => {
  it("sends JSON text in key order and parses the JSON text reply", async () => {
    const postMessage = vi.fn(async () => '{"b":1,"a":[2]}');
    const t = chooseTransport(fakeWindow({ webkit: { messageHandlers: { bridge: { postMessage } } } }));
    await expect(t.invoke("read_current_config", { cfgPath: "C:\\x", userdataCfgPath: null })).resolves.toEqual({ b: 1, a: [2] });
    expect(postMessage).toHaveBeenCalledWith('{"command":"read_current_config","args":{"cfgPath":"C:\\\\x","userdataCfgPath":null}}');
  });

  it("rejects with the back end's text, whatever form the rejection takes", async () => {
    for (const reason of [new Error("Command nope not found"), "Command nope not found"]) {
      const postMessage = vi.fn(() => Promise.reject(reason));
      const t = chooseTransport(fakeWindow({ webkit: { messageHandlers: { bridge: { postMessage } } } }));
      const err = await t.invoke("nope", {}).catch((e: unknown) => e);
      expect(String(err)).toBe("Command nope not found");
    }
  });

  it("routes window operations and the folder picker through reserved commands", async () => {
    const sent: unknown[] = [];
    const postMessage = vi.fn(async (m: string) => {
      const msg = JSON.parse(m);
      sent.push(msg);
      return msg.command === "__pick_folder" ? "null" : "null";
    });
    const t = chooseTransport(fakeWindow({ webkit: { messageHandlers: { bridge: { postMessage } } } }));
    t.minimize();
    t.close();
    t.startDrag();
    await t.openExternal("https://example.org/x");
    await expect(t.pickFolder("Укажите папку Counter-Strike 2")).resolves.toBeNull();
    expect(sent).toEqual([
      { command: "__window_minimize", args: {} },
      { command: "__window_close", args: {} },
      { command: "__window_start_drag", args: {} },
      { command: "__open_external", args: { url: "https://example.org/x" } },
      { command: "__pick_folder", args: { title: "Укажите папку Counter-Strike 2" } },
    ]);
  });

  it("delivers events pushed through window.__emit until unsubscribed", () => {
    const win = fakeWindow({ webkit: { messageHandlers: { bridge: { postMessage: vi.fn() } } } });
    const t = chooseTransport(win);
    const got: unknown[] = [];
    const off = t.listen("cs2://config-changed", (p) => got.push(p));
    win.__emit!("cs2://config-changed", '{"file":"config.cfg","kind":"modify"}');
    win.__emit!("other", "{}");
    off();
    win.__emit!("cs2://config-changed", '{"file":"late","kind":"modify"}');
    expect(got).toEqual([{ file: "config.cfg", kind: "modify" }]);
  });
});

describe("serve bridge", () => {
  const reply = (status: number, body: string) => new Response(body, { status });

  it("in the application window: no window buttons of its own, folder dialog and open by the back end", async () => {
    const fetch = vi
      .fn()
      .mockResolvedValueOnce(reply(200, JSON.stringify({ ok: "C:\\Games\\cs2" })))
      .mockResolvedValueOnce(reply(200, '{"ok":null}'))
      .mockResolvedValueOnce(reply(200, '{"ok":null}'));
    const win = fakeWindow({ href: "http://127.0.0.1:4000/#token=tok&shell=window", fetch });
    const t = chooseTransport(win, () => async () => "from the page");
    expect(t.kind).toBe("serve");
    expect(t.windowButtons).toBe(false);
    expect(win.location.hash).toBe("#/");
    await expect(t.pickFolder("Укажите папку Counter-Strike 2")).resolves.toBe("C:\\Games\\cs2");
    await expect(t.pickFolder("again")).resolves.toBeNull();
    await t.openExternal("https://example.org/");
    expect(win.open).not.toHaveBeenCalled();
    expect(fetch.mock.calls.map(([url, init]) => [url, init.body])).toEqual([
      ["/ipc/__pick_folder", '{"title":"Укажите папку Counter-Strike 2"}'],
      ["/ipc/__pick_folder", '{"title":"again"}'],
      ["/ipc/__open_external", '{"url":"https://example.org/"}'],
    ]);

    const reloaded = fakeWindow({ href: "http://127.0.0.1:4000/#/settings" });
    reloaded.stored.set(TOKEN_KEY, "tok");
    reloaded.stored.set(SHELL_KEY, "window");
    expect(chooseTransport(reloaded).windowButtons).toBe(false);
    // A plain served page keeps its buttons and its own folder dialog.
    const plain = chooseTransport(fakeWindow({ href: "http://127.0.0.1:4000/#token=tok" }), () => async () => "picked");
    expect(plain.windowButtons).toBe(true);
    await expect(plain.pickFolder("x")).resolves.toBe("picked");
  });

  it("posts the arguments with the bearer token and unwraps ok/error", async () => {
    const fetch = vi
      .fn()
      .mockResolvedValueOnce(reply(200, '{"ok":{"found":false}}'))
      .mockResolvedValueOnce(reply(200, '{"ok":null}'))
      .mockResolvedValueOnce(reply(200, '{"error":"command write_autoexec missing required key lines"}'))
      .mockResolvedValueOnce(reply(401, "unauthorized"));
    const access = new Access();
    let told = 0;
    access.subscribe(() => told++);
    const t = chooseTransport(fakeWindow({ href: "http://127.0.0.1:4000/#token=tok", fetch }), () => null, null, access);

    await expect(t.invoke("detect_cs2", { overridePath: null })).resolves.toEqual({ found: false });
    await expect(t.invoke("stop_cs2_watcher", {})).resolves.toBeNull();
    expect(String(await t.invoke("write_autoexec", { cfgPath: "x" }).catch((e) => e))).toBe(
      "command write_autoexec missing required key lines",
    );
    expect(access.isLost()).toBe(false);
    // A refused token (the server was restarted) loses the access once; nothing is sent after it.
    expect(String(await t.invoke("list_backups", {}).catch((e) => e))).toBe(ACCESS_LOST);
    expect(access.isLost()).toBe(true);
    expect(told).toBe(1);
    await t.invoke("list_backups", {}).catch(() => undefined);
    expect(fetch).toHaveBeenCalledTimes(4);

    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/ipc/detect_cs2");
    expect(init.method).toBe("POST");
    expect(init.headers.Authorization).toBe("Bearer tok");
    expect(init.body).toBe('{"overridePath":null}');
  });

  it("listens on one event stream with the token, kept across resubscriptions", () => {
    const sources: FakeSource[] = [];
    class FakeSource {
      listeners = new Map<string, (e: { data: string }) => void>();
      closed = false;
      readyState = 0;
      constructor(public url: string) {
        sources.push(this);
      }
      addEventListener(name: string, fn: (e: { data: string }) => void) {
        this.listeners.set(name, fn);
      }
      removeEventListener(name: string) {
        this.listeners.delete(name);
      }
      close() {
        this.closed = true;
      }
    }
    const t = chooseTransport(fakeWindow({ href: "http://127.0.0.1:4000/#token=a+b", EventSource: FakeSource as never }));
    const got: unknown[] = [];
    const off1 = t.listen("cs2://config-changed", (p) => got.push(["1", p]));
    const off2 = t.listen("cs2://config-changed", (p) => got.push(["2", p]));
    expect(sources).toHaveLength(1);
    expect(sources[0].url).toBe("/events?token=a%2Bb");
    sources[0].listeners.get("cs2://config-changed")!({ data: '{"file":"f","kind":"k"}' });
    off1();
    off1();
    sources[0].listeners.get("cs2://config-changed")!({ data: '{"file":"g","kind":"k"}' });
    off2();
    expect([...sources[0].listeners.keys()]).toEqual(["error"]);
    t.listen("cs2://config-changed", () => undefined);
    expect(sources).toHaveLength(1);
    expect(sources[0].closed).toBe(false);
    expect(got).toEqual([
      ["1", { file: "f", kind: "k" }],
      ["2", { file: "f", kind: "k" }],
      ["2", { file: "g", kind: "k" }],
    ]);
  });

  it("holds a live statistics stream of its own, unwraps its replies and hands back one closed for good", () => {
    class FakeSource {
      readyState = 0;
      closed = false;
      handlers = new Map<string, (e: { data?: string }) => void>();
      constructor(public url: string) {
        sources.push(this);
      }
      addEventListener(name: string, fn: (e: { data?: string }) => void) {
        this.handlers.set(name, fn);
      }
      removeEventListener() {}
      close() {
        this.closed = true;
      }
      fire(name: string, data?: string) {
        this.handlers.get(name)?.({ data });
      }
    }
    const sources: FakeSource[] = [];
    const t = chooseTransport(fakeWindow({ href: "http://127.0.0.1:4000/#token=a+b", EventSource: FakeSource as never }));
    const got: unknown[] = [];
    const off = t.live!((s) => got.push(["sample", s]), (e) => got.push(["failed", e]), () => got.push("closed"));
    expect(sources.map((s) => s.url)).toEqual(["/live?token=a%2Bb"]);
    const [live] = sources;
    live.fire("sample", '{"ok":{"cpu_usage_percent":12.5}}');
    live.fire("sample", '{"error":"no statistics"}');
    live.fire("sample", "<html>");
    live.fire("error"); // reconnecting
    live.readyState = 2;
    live.fire("error");
    live.fire("error");
    expect(got).toEqual([
      ["sample", { cpu_usage_percent: 12.5 }],
      ["failed", "no statistics"],
      ["failed", "Unexpected reply from the server: <html>"],
      "closed",
    ]);
    off();
    expect(live.closed).toBe(true);

    // Let go before the server ends it: nothing is handed back.
    const again: unknown[] = [];
    t.live!(() => undefined, () => undefined, () => again.push("closed"))();
    sources[1].readyState = 2;
    sources[1].fire("error");
    expect(again).toEqual([]);
    expect(sources[1].closed).toBe(true);

    // Without event streams the caller is told at once to poll.
    const plain = chooseTransport(fakeWindow({ href: "http://127.0.0.1:4000/#token=t" }));
    const told: string[] = [];
    plain.live!(() => undefined, () => undefined, () => told.push("closed"));
    expect(told).toEqual(["closed"]);
  });

  it("takes a stream the server closes for good as a refused token", () => {
    let source: { readyState: number; fire: (name: string) => void } | null = null;
    class FakeSource {
      readyState = 0;
      handlers = new Map<string, () => void>();
      constructor() {
        source = { readyState: 0, fire: (n) => this.handlers.get(n)?.() };
        Object.defineProperty(source, "readyState", { get: () => this.readyState, set: (v) => (this.readyState = v) });
      }
      addEventListener(name: string, fn: () => void) {
        this.handlers.set(name, fn);
      }
      removeEventListener() {}
    }
    const access = new Access();
    const t = chooseTransport(fakeWindow({ href: "http://127.0.0.1:4000/#token=t", EventSource: FakeSource as never }), () => null, null, access);
    t.listen("cs2://config-changed", () => undefined);
    source!.fire("error"); // reconnecting: the server may just be busy
    expect(access.isLost()).toBe(false);
    source!.readyState = 2;
    source!.fire("error");
    expect(access.isLost()).toBe(true);
  });
});
