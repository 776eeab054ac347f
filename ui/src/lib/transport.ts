// The one channel between the page and the back end, chosen once at load:
//  - desktop: the window's script message handler "bridge" (JSON text both ways, because the
//    web view's own value conversion reorders object keys);
//  - serve:   loopback HTTP of `halvex serve`, authorised by the per-run token;
//  - sample:  the development server only; answers come from built-in sample data;
//  - locked:  anything else (a served page opened without its token): no command is sent, and
//             the page asks the user to reopen the link that `halvex serve` printed.
import { CommandError, errorText } from "./errors";

export type TransportKind = "desktop" | "serve" | "sample" | "locked";
export type EventHandler = (payload: unknown) => void;
export type FolderPrompter = (title: string) => Promise<string | null>;

export interface Transport {
  readonly kind: TransportKind;
  /** Whether the page draws the window's minimise and close buttons (no frame of its own around it). */
  readonly windowButtons: boolean;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): () => void;
  /**
   * The live statistics pushed about once a second while held, where the channel can push (the
   * caller polls elsewhere). `closed` reports a stream that ended for good; the caller then polls.
   * Returns the function that lets go of the stream.
   */
  live?(sample: (stats: unknown) => void, failed: (text: string) => void, closed: () => void): () => void;
  minimize(): void;
  close(): void;
  startDrag(): void;
  openExternal(url: string): Promise<void>;
  pickFolder(title: string): Promise<string | null>;
}

interface BridgeHandler {
  postMessage(message: string): Promise<unknown>;
}

/** The parts of the page's globals the transports use; tests pass their own. */
export interface HostWindow {
  webkit?: { messageHandlers?: { bridge?: BridgeHandler } };
  __emit?: (name: string, payload: unknown) => void;
  location: { protocol: string; hash: string; pathname: string; search: string };
  history: { replaceState(data: unknown, unused: string, url?: string): void };
  sessionStorage: Pick<Storage, "getItem" | "setItem">;
  fetch: typeof fetch;
  EventSource?: typeof EventSource;
  open(url?: string, target?: string, features?: string): unknown;
}

export const TOKEN_KEY = "halvex.serve.token";
export const SHELL_KEY = "halvex.serve.shell";

/**
 * Whether the page may still talk to the back end. It is lost for good when the page has no
 * token, or when the server refuses the token it has (a new server run makes a new token).
 */
export class Access {
  private lost: boolean;
  private handlers = new Set<() => void>();
  constructor(lost = false) {
    this.lost = lost;
  }
  isLost = () => this.lost;
  subscribe = (handler: () => void) => {
    this.handlers.add(handler);
    return () => void this.handlers.delete(handler);
  };
  lose() {
    if (this.lost) return;
    this.lost = true;
    for (const h of [...this.handlers]) h();
  }
}

export const ACCESS_LOST = "No access to the back end: reopen the link that halvex serve printed";

class Listeners {
  private map = new Map<string, Set<EventHandler>>();
  add(event: string, handler: EventHandler): { first: boolean; remove: () => boolean } {
    let set = this.map.get(event);
    const first = !set;
    if (!set) this.map.set(event, (set = new Set()));
    set.add(handler);
    return {
      first,
      remove: () => {
        set!.delete(handler);
        if (set!.size > 0) return false;
        this.map.delete(event);
        return true;
      },
    };
  }
  emit(event: string, payload: unknown) {
    for (const h of [...(this.map.get(event) ?? [])]) {
      try {
        h(payload);
      } catch (e) {
        console.error(e);
      }
    }
  }
}

function parsePayload(payload: unknown): unknown {
  if (typeof payload !== "string") return payload;
  try {
    return JSON.parse(payload);
  } catch {
    return payload;
  }
}

function desktopTransport(win: HostWindow, bridge: BridgeHandler): Transport {
  const listeners = new Listeners();
  win.__emit = (name, payload) => listeners.emit(name, parsePayload(payload));

  const call = async (command: string, args: Record<string, unknown>): Promise<unknown> => {
    let reply: unknown;
    try {
      reply = await bridge.postMessage(JSON.stringify({ command, args }));
    } catch (e) {
      throw new CommandError(errorText(e));
    }
    if (reply === undefined || reply === null || reply === "") return null;
    return typeof reply === "string" ? JSON.parse(reply) : reply;
  };
  const fireAndForget = (command: string) => void call(command, {}).catch(() => undefined);

  return {
    kind: "desktop",
    windowButtons: true,
    invoke: call,
    listen: (event, handler) => listeners.add(event, handler).remove,
    minimize: () => fireAndForget("__window_minimize"),
    close: () => fireAndForget("__window_close"),
    startDrag: () => fireAndForget("__window_start_drag"),
    openExternal: async (url) => {
      await call("__open_external", { url });
    },
    pickFolder: async (title) => {
      const picked = await call("__pick_folder", { title });
      return typeof picked === "string" && picked !== "" ? picked : null;
    },
  };
}

/**
 * Whether the served page is the application window that Halvex opened in a browser (on
 * Windows): the browser's frame has the window buttons, and the back end opens the system's
 * folder dialog and hands addresses to the system. Read before the token leaves the address.
 */
export function takeServeShell(win: HostWindow): boolean {
  if (/^#token=[^&]*&(.*&)?shell=window(&|$)/.test(win.location.hash)) {
    win.sessionStorage.setItem(SHELL_KEY, "window");
    return true;
  }
  return win.sessionStorage.getItem(SHELL_KEY) === "window";
}

/** Takes the serve token out of the address (it must not stay visible or in the history). */
export function takeServeToken(win: HostWindow): string | null {
  const match = /^#token=([^&]+)/.exec(win.location.hash);
  let fromHash: string | null;
  try {
    fromHash = match ? decodeURIComponent(match[1]) : null;
  } catch {
    fromHash = null;
  }
  if (fromHash) {
    win.sessionStorage.setItem(TOKEN_KEY, fromHash);
    win.history.replaceState(null, "", `${win.location.pathname}${win.location.search}#/`);
    return fromHash;
  }
  return win.sessionStorage.getItem(TOKEN_KEY);
}

function serveTransport(
  win: HostWindow,
  token: string,
  prompter: () => FolderPrompter | null,
  access: Access,
  appWindow = false,
): Transport {
  const listeners = new Listeners();
  let source: EventSource | null = null;
  const forwards = new Map<string, (e: MessageEvent) => void>();

  // An `{"ok": …}` / `{"error": …}` reply, as `/ipc/` and the live stream give them.
  const unwrap = (text: string): { ok: unknown } | { error: string } | null => {
    let body: unknown;
    try {
      body = text === "" ? undefined : JSON.parse(text);
    } catch {
      body = undefined;
    }
    if (body && typeof body === "object" && "error" in body) return { error: String((body as { error: unknown }).error) };
    if (body && typeof body === "object" && "ok" in body) return { ok: (body as { ok: unknown }).ok ?? null };
    return null;
  };

  const invoke = async (command: string, args: Record<string, unknown>): Promise<unknown> => {
    if (access.isLost()) throw new CommandError(ACCESS_LOST);
    let res: Response;
    try {
      res = await win.fetch(`/ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
        body: JSON.stringify(args),
        cache: "no-store",
      });
    } catch (e) {
      throw new CommandError(errorText(e));
    }
    if (res.status === 401) {
      access.lose();
      throw new CommandError(ACCESS_LOST);
    }
    const text = await res.text();
    const reply = unwrap(text);
    if (reply && "error" in reply) throw new CommandError(reply.error);
    if (!res.ok) throw new CommandError(`HTTP ${res.status}${text ? `: ${text}` : ""}`);
    if (reply) return reply.ok;
    throw new CommandError(`Unexpected reply from the server: ${text.slice(0, 200)}`);
  };

  // A stream of its own, held only while the Analyzer is shown: a request each second cost the
  // page several times what a pushed message does.
  const live = (sample: (stats: unknown) => void, failed: (text: string) => void, closed: () => void) => {
    const Source = win.EventSource;
    if (!Source || access.isLost()) {
      closed();
      return () => undefined;
    }
    const stream = new Source(`/live?token=${encodeURIComponent(token)}`);
    stream.addEventListener("sample", (e) => {
      const text = String((e as MessageEvent).data);
      const reply = unwrap(text);
      if (!reply) failed(`Unexpected reply from the server: ${text.slice(0, 200)}`);
      else if ("error" in reply) failed(reply.error);
      else sample(reply.ok);
    });
    // A dropped stream is retried by the browser; one closed for good (refused, or too many
    // streams) is handed back.
    let done = false;
    stream.addEventListener("error", () => {
      if (stream.readyState !== 2 || done) return;
      done = true;
      closed();
    });
    return () => {
      done = true;
      stream.close();
    };
  };

  // One stream for the page's life: pages unsubscribe and resubscribe on every navigation,
  // and reconnecting each time would drop events that arrive in between.
  const listen = (event: string, handler: EventHandler) => {
    const Source = win.EventSource;
    if (!Source) return () => undefined;
    const entry = listeners.add(event, handler);
    if (!source) {
      const opened = new Source(`/events?token=${encodeURIComponent(token)}`);
      // A stream the server refuses is closed for good (a dropped connection is retried): after a
      // server restart that is the old token being refused.
      opened.addEventListener("error", () => {
        if (opened.readyState === 2) access.lose();
      });
      source = opened;
    }
    if (entry.first) {
      const forward = (e: MessageEvent) => listeners.emit(event, parsePayload(e.data));
      forwards.set(event, forward);
      source.addEventListener(event, forward as EventListener);
    }
    let done = false;
    return () => {
      if (done) return;
      done = true;
      if (!entry.remove()) return;
      const forward = forwards.get(event);
      forwards.delete(event);
      if (forward) source?.removeEventListener(event, forward as EventListener);
    };
  };

  return {
    kind: "serve",
    windowButtons: !appWindow,
    invoke,
    listen,
    live,
    minimize: () => undefined,
    close: () => undefined,
    startDrag: () => undefined,
    openExternal: async (url) => {
      if (appWindow) await invoke("__open_external", { url });
      else win.open(url, "_blank", "noopener,noreferrer");
    },
    pickFolder: async (title) => {
      if (appWindow) {
        const picked = await invoke("__pick_folder", { title });
        return typeof picked === "string" && picked !== "" ? picked : null;
      }
      const ask = prompter();
      return ask ? ask(title) : null;
    },
  };
}

/** Loads the sample answers; given on the development server only. */
export type SampleLoader = () => Promise<{ sampleAnswer(command: string, args: Record<string, unknown>): unknown }>;

function sampleTransport(win: HostWindow, load: SampleLoader): Transport {
  return {
    kind: "sample",
    windowButtons: true,
    invoke: async (command, args) => (await load()).sampleAnswer(command, args),
    listen: () => () => undefined,
    minimize: () => undefined,
    close: () => undefined,
    startDrag: () => undefined,
    openExternal: async (url) => {
      win.open(url, "_blank", "noopener,noreferrer");
    },
    pickFolder: async () => null,
  };
}

function lockedTransport(win: HostWindow, appWindow: boolean): Transport {
  return {
    kind: "locked",
    windowButtons: !appWindow,
    invoke: async () => {
      throw new CommandError(ACCESS_LOST);
    },
    listen: () => () => undefined,
    minimize: () => undefined,
    close: () => undefined,
    startDrag: () => undefined,
    openExternal: async (url) => {
      win.open(url, "_blank", "noopener,noreferrer");
    },
    pickFolder: async () => null,
  };
}

/**
 * Picks the transport: the desktop bridge when the shell injected it, the serve bridge when the
 * page came over http with a token, the sample data on the development server, and otherwise
 * none at all (the page then shows how to reopen it, never made-up results).
 */
export function chooseTransport(
  win: HostWindow,
  prompter: () => FolderPrompter | null = () => null,
  sample: SampleLoader | null = null,
  access: Access = new Access(),
): Transport {
  const bridge = win.webkit?.messageHandlers?.bridge;
  if (bridge && typeof bridge.postMessage === "function") return desktopTransport(win, bridge);
  if (win.location.protocol === "http:" || win.location.protocol === "https:") {
    const appWindow = takeServeShell(win);
    const token = takeServeToken(win);
    if (token) return serveTransport(win, token, prompter, access, appWindow);
  }
  if (sample) return sampleTransport(win, sample);
  access.lose();
  return lockedTransport(win, takeServeShell(win));
}
