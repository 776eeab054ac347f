#include "app/desktop.h"

#include <iostream>

#ifndef HALVEX_HAVE_WEBKIT

namespace halvex {
// Without WebKit this door only explains itself and returns 2, the code the command line uses for
// usage errors.
int run_desktop(platform::Platform&, int, char**) {
  std::cerr << "halvex: this build has no desktop window (WebKitGTK 6.0 was not found when it was built).\n"
               "Run `halvex serve` and open the address it prints in a browser.\n";
  return 2;
}
}  // namespace halvex

#else

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "app/assets.h"
#include "app/bridge.h"
#include "app/font_stack.h"
#include "app/page_policy.h"
#include "app/cli.h"
#include "lib/files.h"
#include "lib/worker_pool.h"

namespace halvex {

namespace {

constexpr const char* kAppId = "app.halvex.Halvex";
constexpr const char* kEntry = "app://localhost/index.html";
// The default size and the smallest the window may shrink to; centre_on_x11 also centres by the
// default size.
constexpr int kWidth = 1200, kHeight = 800, kMinWidth = 900, kMinHeight = 600;

struct Shell;

// Events reach the page on the main thread, whichever thread emits them.
class PageEmitter final : public Emitter {
 public:
  explicit PageEmitter(Shell& s) : shell_(s) {}
  void emit(std::string_view name, const Json& payload) override;

 private:
  Shell& shell_;
};

// The last real button press, for starting a window move from a page-drawn strip.
struct Press {
  // Null until the first press is seen; start_window_move does nothing while it stays null.
  GdkDevice* device = nullptr;
  int button = 0;
  double x = 0, y = 0;
  guint32 time = 0;
};

// Everything one window run shares. It lives on run_desktop's stack for the whole event loop, and
// every signal handler, idle callback and pool task reaches it by pointer or reference.
struct Shell {
  // emitter is built before ctx takes a reference to it, because members are built in declaration
  // order.
  explicit Shell(platform::Platform& p) : emitter(*this), ctx(p, emitter) {}

  PageEmitter emitter;
  Context ctx;
  WorkerPool pool;  // after ctx: finishes its tasks before the context goes
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;  // null once the window is gone
  Press press;
  // The Content-Security-Policy sent with every found asset, built once from update_origin().
  std::string csp = content_security_policy(update_origin());
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Worked out beside the toolkit's start (the font configuration's first load is most of it).
  std::future<std::string> font_rules;

  // Headless checks: HALVEX_SMOKE_DIR=DIR runs one bridge call and saves a screenshot there;
  // HALVEX_EXIT_AFTER_RENDER=MS prints when the page has first drawn and quits MS later (the
  // desktop benchmark measures start-up and memory with it).
  std::string smoke_dir;
  // Set by HALVEX_EXIT_AFTER_RENDER. It makes activate add the render probe, and it makes a failed
  // load end the run with 1.
  bool exit_after_render = false;
  // False turns hardware acceleration off in the view's settings.
  bool gpu = false;
  // How long to wait after the first render before quitting; 0 when the variable holds no number,
  // since strtoul then returns 0.
  unsigned linger_ms = 0;
  // Returned by run_desktop when the application itself ends with 0; smoke and render runs set it
  // through finish.
  int exit_code = 0;
};

// --- start-up trace ---
// HALVEX_STARTUP_TRACE=1 writes "startup-mark MS NAME" lines to stderr, MS counted from
// HALVEX_TRACE_T0_US (a CLOCK_MONOTONIC time in µs, set by the desktop benchmark just before it
// starts the process) or else from the entry of this program. The page adds its own marks.
struct Trace {
  bool on = false;
  // The origin, in monotonic µs, that every mark is measured from.
  gint64 t0 = 0;
  // Adding this to a monotonic time gives wall-clock time, so subtracting it maps a page time onto
  // the monotonic clock.
  gint64 real_minus_mono = 0;  // page marks come as wall-clock times
};
Trace trace;

// Runs first in run_desktop; until it does, mark prints nothing because on is false.
void trace_init() {
  gint64 now = g_get_monotonic_time();
  trace.on = g_getenv("HALVEX_STARTUP_TRACE") != nullptr;
  const char* t0 = g_getenv("HALVEX_TRACE_T0_US");
  // An absent or empty variable falls back to now. A non-number parses to 0, and marks then count
  // from the monotonic clock's own origin.
  trace.t0 = t0 && *t0 ? g_ascii_strtoll(t0, nullptr, 10) : now;
  trace.real_minus_mono = g_get_real_time() - now;
  // Children (the web and network processes) must not inherit a clock origin meant for us.
  g_unsetenv("HALVEX_TRACE_T0_US");
}

void mark_at(gint64 mono_us, std::string_view name) {
  if (!trace.on) return;
  // Example: with t0 = 1,000,000 µs, a mark at 1,012,500 µs prints "startup-mark 12.5 NAME".
  std::fprintf(stderr, "startup-mark %.1f %.*s\n", static_cast<double>(mono_us - trace.t0) / 1000.0,
               static_cast<int>(name.size()), name.data());
}

void mark(std::string_view name) { mark_at(g_get_monotonic_time(), name); }

// Posts the page's milestones as [name, wall-clock ms] pairs: navigation timing, paint timing,
// and each resource's fetch.
constexpr const char* kTraceScript = R"JS(
  (function () {
    function post(name, at) {
      window.webkit.messageHandlers.trace.postMessage(JSON.stringify([name, performance.timeOrigin + at]));
    }
    post("page: script context", performance.now());
    document.addEventListener("DOMContentLoaded", function () { post("page: DOMContentLoaded", performance.now()); });
    addEventListener("load", function () {
      post("page: load", performance.now());
      performance.getEntriesByType("resource").forEach(function (r) {
        var name = r.name.replace(/^[a-z]+:\/\/[^/]*/, "");
        post("page: fetch start " + name, r.fetchStart);
        post("page: fetch end " + name, r.responseEnd);
      });
    });
    // When text first reaches the DOM, and the two frames after it: the gap between the frames
    // is the first content frame's style, layout and paint.
    new MutationObserver(function (_, obs) {
      if (!(document.body && document.body.innerText.trim().length > 0)) return;
      obs.disconnect();
      post("page: text in DOM", performance.now());
      requestAnimationFrame(function (t1) {
        post("page: frame after text", performance.now());
        requestAnimationFrame(function () { post("page: second frame after text", performance.now()); });
      });
    }).observe(document, { childList: true, subtree: true, characterData: true });
    try {
      new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) { post("page: " + e.name, e.startTime); });
      }).observe({ type: "paint", buffered: true });
    } catch (e) {}
  })();
)JS";

// Page messages must be JSON text [name, wall-clock ms]; anything else is dropped without a mark.
void on_trace_message(WebKitUserContentManager*, JSCValue* message, gpointer) {
  g_autofree char* text = jsc_value_to_string(message);
  Json m = Json::parse(text, nullptr, false);
  if (!m.is_array() || m.size() != 2 || !m[0].is_string() || !m[1].is_number()) return;
  // Converts ms to µs and subtracts the offset. A page time of 1,000 ms with an offset of 400,000
  // µs becomes monotonic 600,000 µs, which mark_at then measures from t0.
  auto at = static_cast<gint64>(m[1].get<double>() * 1000.0) - trace.real_minus_mono;
  mark_at(at, m[0].get<std::string>());
}

// --- helpers ---

std::string js_string(std::string_view text) { return json_text(Json(std::string(text))); }

// No callback is given, so the script's result and any exception it throws are not seen here.
void run_script(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Milliseconds since the Shell was built, which is after the toolkit started, not since the
// program began.
double elapsed_ms(const Shell& s) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s.started).count();
}

// Can be called from any thread, so it only builds the script and queues it on the main loop. The
// idle callback runs it only while the view exists, and the destroy notifier frees the Pending
// once the source is removed.
void PageEmitter::emit(std::string_view name, const Json& payload) {
  struct Pending {
    Shell* shell;
    std::string script;
  };
  // The payload goes as JSON text: the page parses it, so key order survives.
  auto* p = new Pending{
      &shell_, "window.__emit && window.__emit(" + js_string(name) + ", " + js_string(json_text(payload)) + ");"};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        if (p->shell->view) run_script(p->shell->view, p->script);
        return G_SOURCE_REMOVE;
      },
      p, [](gpointer data) { delete static_cast<Pending*>(data); });
}

// --- the interface files through app:// ---

void answer_asset(WebKitURISchemeRequest* request, gpointer user_data) {
  // Always answers with the identity bytes, never a compressed form. A miss gets a plain-text 404.
  auto* shell = static_cast<Shell*>(user_data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (trace.on) mark(std::string("scheme request ") + (path ? path : ""));
  // A null path is treated as the root, which find maps to the page itself.
  auto asset = assets::find(path ? path : "/");

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  GInputStream* stream;
  gint64 length;
  guint status;
  const char* reason;
  std::string mime;
  if (asset) {
    // The embedded bytes live as long as the program: the stream reads them in place.
    auto bytes = asset->identity.view();
    stream = g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    length = static_cast<gint64>(bytes.size());
    status = 200;
    reason = "OK";
    mime = asset->mime;
    // Only found files carry the policy and nosniff headers; the 404 text carries neither.
    soup_message_headers_append(headers, "Content-Security-Policy", shell->csp.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  } else {
    static const char kMissing[] = "Not found\n";
    // sizeof counts the terminating NUL, hence the minus one.
    stream = g_memory_input_stream_new_from_data(kMissing, sizeof kMissing - 1, nullptr);
    length = sizeof kMissing - 1;
    status = 404;
    reason = "Not Found";
    mime = "text/plain; charset=utf-8";
  }
  // Once a header list is set the response's own content type is ignored: it must be in the list.
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  if (trace.on) mark(std::string("scheme answered ") + (path ? path : ""));
}

// --- the bridge ---

struct Reply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  // Takes its own references to the reply handle and the page's JS context, so it can answer from
  // a later callback after the signal handler has returned; the destructor drops both.
  Reply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(c))) {}
  ~Reply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
  // Every successful answer reaches the page as a JS string of JSON text, never as a structured
  // value: "null" for window actions, otherwise the command's compact JSON.
  void value_text(const std::string& text) {
    JSCValue* v = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  }
  // The page sees this as a rejected promise carrying the text, which the smoke script checks.
  void error(const std::string& text) { webkit_script_message_reply_return_error_message(reply, text.c_str()); }
};

// `result` is the answer's JSON text.
void answer_on_main(std::unique_ptr<Reply> reply, Result<std::string> result) {
  struct Pending {
    std::unique_ptr<Reply> reply;
    Result<std::string> result;
  };
  // The reply and result move into a heap Pending that is answered on the main loop. The destroy
  // notifier frees it, and the Reply with it, after the callback has run.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        if (p->result) p->reply->value_text(*p->result);
        else p->reply->error(p->result.error());
        return G_SOURCE_REMOVE;
      },
      new Pending{std::move(reply), std::move(result)}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

// Gives the window manager the last recorded press so that it moves the window as a title-bar drag
// would. Does nothing before any press, or when the surface is not a toplevel.
void start_window_move(Shell& s) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(s.window));
  if (!surface || !GDK_IS_TOPLEVEL(surface) || !s.press.device) return;
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), s.press.device, s.press.button, s.press.x, s.press.y, s.press.time);
}

// Only http, https and file pass. An unparsable text fails, and "javascript:alert(1)" fails on its
// scheme.
bool openable_url(const std::string& url) {
  g_autoptr(GUri) uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  std::string scheme = g_uri_get_scheme(uri);
  return scheme == "http" || scheme == "https" || scheme == "file";
}

// Answers only when the launch finishes: the Reply is released into the async call's user data and
// taken back into a unique_ptr by the callback.
void open_external(Shell& s, const Json& args, std::unique_ptr<Reply> reply) {
  auto url = args.find("url");
  if (url == args.end() || !url->is_string()) return reply->error("command __open_external missing required key url");
  std::string target = url->get<std::string>();
  if (target.starts_with("/")) {  // a plain path opens as a file
    g_autofree char* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (uri) target = uri;
  }
  if (!openable_url(target)) return reply->error("only http, https and file addresses can be opened");
  GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(s.window)));
  g_app_info_launch_default_for_uri_async(
      target.c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        std::unique_ptr<Reply> r(static_cast<Reply*>(data));
        GError* err = nullptr;
        if (g_app_info_launch_default_for_uri_finish(res, &err)) {
          r->value_text("null");
        } else {
          r->error(err ? err->message : "cannot open the address");
          g_clear_error(&err);
        }
      },
      reply.release());
  g_object_unref(launch);
}

// The Reply is attached to the chooser with a deleter, so it is freed with the chooser whatever
// the response. The handler answers with a JSON path text, or "null" on cancel, and then drops the
// chooser reference made here.
void pick_folder(Shell& s, const Json& args, std::unique_ptr<Reply> reply) {
  std::string title = "Select a folder";
  if (auto t = args.find("title"); t != args.end() && t->is_string()) title = t->get<std::string>();
  // GTK 4.8 has no GtkFileDialog; the native chooser also uses the desktop portal when present.
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), s.window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_object_set_data_full(G_OBJECT(chooser), "halvex-reply", reply.release(),
                         [](gpointer r) { delete static_cast<Reply*>(r); });
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer) {
                     auto* r = static_cast<Reply*>(g_object_get_data(G_OBJECT(dialog), "halvex-reply"));
                     std::string answer = "null";
                     if (response == GTK_RESPONSE_ACCEPT) {
                       g_autoptr(GFile) file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
                       g_autofree char* path = file ? g_file_get_path(file) : nullptr;
                       // The path is wrapped as a JSON string, so the page receives text such as
                       // "\"/tmp/cfg\"" to parse.
                       if (path) answer = json_text(Json(utf8_lossy(path)));
                     }
                     r->value_text(answer);
                     g_object_unref(dialog);
                   }),
                   nullptr);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Returns TRUE on every path, telling WebKit that the reply is given now or later; each path
// answers through its Reply.
gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* raw, gpointer data) {
  auto& s = *static_cast<Shell*>(data);
  auto reply = std::make_unique<Reply>(raw, jsc_value_get_context(message));
  if (!jsc_value_is_string(message)) {
    reply->error("the call is not JSON text");
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_string(message);
  auto call = parse_bridge_message(text);
  if (!call) {
    reply->error(call.error());
    return TRUE;
  }
  const std::string& name = call->command;
  // Names beginning with __ are the window's own actions and are answered here on the main thread;
  // every other name goes to the command registry.
  if (name == "__window_minimize") {
    gtk_window_minimize(s.window);
    reply->value_text("null");
  } else if (name == "__window_close") {
    // The reply goes out before the close, while the view still exists to receive it.
    reply->value_text("null");
    gtk_window_close(s.window);
  } else if (name == "__window_start_drag") {
    start_window_move(s);
    reply->value_text("null");
  } else if (name == "__open_external") {
    open_external(s, call->args, std::move(reply));
  } else if (name == "__pick_folder") {
    pick_folder(s, call->args, std::move(reply));
  } else {
    // The reply is owned by the task until it is handed back to the main thread.
    run_command_text_async(s.pool, s.ctx, name, std::move(call->args),
                           [r = reply.release()](Result<std::string> result) {
                             answer_on_main(std::unique_ptr<Reply>(r), std::move(result));
                           });
  }
  return TRUE;
}

// --- desktop notifications: the page's Notification API shows system notifications ---

gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Only notification requests are granted.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  return FALSE;  // the default: deny
}

gboolean on_show_notification(WebKitWebView*, WebKitNotification* n, gpointer data) {
  auto& s = *static_cast<Shell*>(data);
  g_autoptr(GNotification) note = g_notification_new(webkit_notification_get_title(n));
  if (const char* body = webkit_notification_get_body(n)) g_notification_set_body(note, body);
  // Built from the page's notification id, e.g. "page-7". A later notification with the same id
  // replaces the earlier one in the desktop shell.
  g_autofree char* id = g_strdup_printf("page-%" G_GUINT64_FORMAT, webkit_notification_get_id(n));
  g_application_send_notification(G_APPLICATION(s.app), id, note);
  return TRUE;
}

// --- window ---

void centre_on_x11(GtkWidget* widget, gpointer) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
  GdkDisplay* display = gtk_widget_get_display(widget);
  if (!GDK_IS_X11_DISPLAY(display) || !surface) return;  // Wayland places windows itself
  GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface);
  if (!monitor) {
    GListModel* monitors = gdk_display_get_monitors(display);
    if (g_list_model_get_n_items(monitors) == 0) return;
    monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    g_object_unref(monitor);  // the list keeps it
  }
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  int scale = gdk_surface_get_scale_factor(surface);
  // Example: a 1920×1080 monitor at (0,0) gives x = (1920−1200)/2 = 360 and y = (1080−800)/2 =
  // 140. A monitor smaller than the default size is covered from its corner. X works in device
  // pixels, hence the scale factor.
  int w = std::min(kWidth, area.width), h = std::min(kHeight, area.height);
  int x = area.x + (area.width - w) / 2, y = area.y + (area.height - h) / 2;
  XMoveWindow(GDK_SURFACE_XDISPLAY(surface), GDK_SURFACE_XID(surface), x * scale, y * scale);
}

void remember_press(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
  auto& s = *static_cast<Shell*>(data);
  // Only presses are recorded; releases and motion leave the record unchanged.
  if (gdk_event_get_event_type(event) != GDK_BUTTON_PRESS) return;
  s.press.device = gdk_event_get_device(event);
  s.press.button = static_cast<int>(gdk_button_event_get_button(event));
  gdk_event_get_position(event, &s.press.x, &s.press.y);
  s.press.time = gdk_event_get_time(event);
}

// Attached in the capture phase, so it sees each press before the page does.
gboolean on_legacy_event(GtkEventControllerLegacy* c, GdkEvent* e, gpointer data) {
  remember_press(c, e, data);
  return FALSE;  // the page still gets the press
}

// --- fonts ---

// Which font file a family ends on with this machine's font configuration ("" when none).
std::string font_match(std::string_view family) {
  // Applies the same substitutions a real lookup would, then names the match by file and face
  // index, e.g. "/usr/share/fonts/a.ttf#0". Two families that end on one face therefore compare
  // equal.
  std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return {};
  std::string key;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
    // The index stays 0 when the match has none.
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    key = std::string(reinterpret_cast<const char*>(file)) + "#" + std::to_string(index);
  }
  FcPatternDestroy(found);
  return key;
}

// The interface declares its stacks as custom properties; the window overrides them with the
// families that can be drawn here (see app/font_stack.h), the same fonts for fewer lookups.
// Returns the overriding rules, empty when nothing changes.
// HALVEX_FULL_FONT_STACKS=1 keeps the page's stacks (the desktop benchmark compares both).
std::string trimmed_font_stacks() {
  // Returns nothing when the interface was not built, or when the variable is set to any value.
  if (!assets::interface_built() || g_getenv("HALVEX_FULL_FONT_STACKS")) return {};
  std::string rules;
  // For each property, only the first CSS asset that declares it is used; the break ends the
  // search after that asset whether or not the stack changed.
  for (const char* property : {"--font-sans", "--font-mono"}) {
    for (const auto& e : assets::table()) {
      if (!std::string_view(e.mime).starts_with("text/css")) continue;
      auto stack = font_stack::declared(e.identity.view(), property);
      if (stack.empty()) continue;
      auto kept = font_stack::trim(stack, font_match);
      // A rule is written only when the kept stack is shorter, that is, when some family was
      // dropped.
      if (kept.size() < stack.size())
        rules += std::string(property) + ": " + font_stack::css_value(kept) + " !important; ";
      break;
    }
  }
  // Example: ":root { --font-sans: … !important; }". The !important lets this author-level sheet
  // win over the page's own declaration.
  return rules.empty() ? rules : ":root { " + rules + "}";
}

void add_style_sheet(WebKitUserContentManager* content, const std::string& css) {
  if (css.empty()) return;
  // Injected into the top frame at author level, so it cascades together with the page's own style
  // sheets.
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_AUTHOR, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

// --- headless modes ---

void finish(Shell& s, int code) {
  // Records the code and quits the application; run_desktop returns it when g_application_run ends
  // with 0.
  s.exit_code = code;
  g_application_quit(G_APPLICATION(s.app));
}

// Writes the visible part of the view to desktop.png in the smoke directory, then quits. A failed
// capture or write quits with 1; otherwise the code run_smoke chose is kept.
void save_snapshot_and_quit(Shell& s) {
  webkit_web_view_get_snapshot(
      s.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* obj, GAsyncResult* res, gpointer data) {
        auto& s = *static_cast<Shell*>(data);
        GError* err = nullptr;
        GdkTexture* tex = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(obj), res, &err);
        std::string png = (std::filesystem::path(s.smoke_dir) / "desktop.png").string();
        if (!tex || !gdk_texture_save_to_png(tex, png.c_str())) {
          std::cerr << "halvex: smoke: no screenshot: " << (err ? err->message : "cannot write " + png) << '\n';
          g_clear_error(&err);
          if (tex) g_object_unref(tex);
          return finish(s, 1);
        }
        g_object_unref(tex);
        finish(s, s.exit_code);
      },
      &s);
}

// Calls detect_cs2 from page script through the bridge, as the interface does, once the page drew.
constexpr const char* kSmokeScript = R"JS(
  const deadline = Date.now() + 20000;
  while (!(document.body && document.body.innerText.trim().length > 0)) {
    if (Date.now() > deadline) throw new Error("the page drew nothing");
    await new Promise(r => setTimeout(r, 50));
  }
  const reply = await window.webkit.messageHandlers.bridge.postMessage(
      JSON.stringify({command: "detect_cs2", args: {}}));
  // The policy must stop an injected inline script; local storage must survive a restart.
  window.__smokeInline = false;
  const probe = document.createElement("script");
  probe.textContent = "window.__smokeInline = true";
  document.head.appendChild(probe);
  // Refusals travel back as rejected promises with the back end's text.
  const refusal = (call) => window.webkit.messageHandlers.bridge.postMessage(JSON.stringify(call))
      .then(() => null, (e) => String(e && e.message !== undefined ? e.message : e));
  const unknown_command = await refusal({command: "no_such_command", args: {}});
  const script_url = await refusal({command: "__open_external", args: {url: "javascript:alert(1)"}});
  const runs = Number(localStorage.getItem("halvex.smoke.runs") || "0");
  localStorage.setItem("halvex.smoke.runs", String(runs + 1));
  // The engine commits local storage to disk on a timer; quitting at once may beat it.
  await new Promise(r => requestAnimationFrame(() => setTimeout(r, 1500)));
  return JSON.stringify({reply: reply, title: document.title, earlier_runs: runs,
                         refused: {unknown_command, script_url},
                         inline_script_ran: window.__smokeInline,
                         text: document.body.innerText.slice(0, 400)});
)JS";

// Where the window really is on the X screen (GTK 4 itself cannot tell).
Json window_geometry(Shell& s) {
  // Returns null rather than failing when the surface is missing, is not on X11, or an X call
  // fails, so the smoke result is still written.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(s.window));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return nullptr;
  Display* dpy = GDK_SURFACE_XDISPLAY(surface);
  Window xid = GDK_SURFACE_XID(surface), child;
  XWindowAttributes attrs;
  int x = 0, y = 0;
  if (!XGetWindowAttributes(dpy, xid, &attrs) ||
      !XTranslateCoordinates(dpy, xid, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
    return nullptr;
  return Json{{"x", x},
              {"y", y},
              {"width", attrs.width},
              {"height", attrs.height},
              {"screen_width", WidthOfScreen(attrs.screen)},
              {"screen_height", HeightOfScreen(attrs.screen)}};
}

// Runs kSmokeScript as an async function in the page. Its resolved JSON text is parsed, and the
// detect_cs2 reply inside it is parsed again. The exit code is 0 only when that reply is an object
// with a "found" key. The result file is written before the screenshot is taken.
void run_smoke(Shell& s) {
  webkit_web_view_call_async_javascript_function(
      s.view, kSmokeScript, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* obj, GAsyncResult* res, gpointer data) {
        auto& s = *static_cast<Shell*>(data);
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(obj), res, &err);
        Json out = Json::object();
        out["elapsed_ms"] = elapsed_ms(s);
        out["window"] = window_geometry(s);
        if (!v) {
          out["error"] = err ? err->message : "no answer";
          g_clear_error(&err);
          s.exit_code = 1;
        } else {
          g_autofree char* text = jsc_value_to_string(v);
          g_object_unref(v);
          Json page = Json::parse(text, nullptr, false);
          out["page"] = page;
          // The bridge answered with JSON text, so the reply is a string that needs its own parse;
          // a missing or malformed reply becomes null.
          Json detection = page.is_object() && page["reply"].is_string()
                               ? Json::parse(page["reply"].get<std::string>(), nullptr, false)
                               : Json();
          out["detect_cs2"] = detection.is_discarded() ? Json() : detection;
          s.exit_code = detection.is_object() && detection.contains("found") ? 0 : 1;
        }
        std::ofstream(std::filesystem::path(s.smoke_dir) / "smoke-result.json") << pretty_json(out) << '\n';
        save_snapshot_and_quit(s);
      },
      &s);
}

constexpr const char* kRenderProbe = R"JS(
  (function () {
    function drawn() { return document.body && document.body.innerText.trim().length > 0; }
    function report() { requestAnimationFrame(function () { window.webkit.messageHandlers.rendered.postMessage(""); }); }
    if (drawn()) return report();
    new MutationObserver(function (_, obs) { if (drawn()) { obs.disconnect(); report(); } })
      .observe(document.documentElement, { childList: true, subtree: true, characterData: true });
  })();
)JS";

// kEvents is indexed by the event, in the enum's order from started to finished. Only a finished
// load starts the smoke script.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& s = *static_cast<Shell*>(data);
  static constexpr const char* kEvents[] = {"load started", "load redirected", "load committed", "load finished"};
  if (event >= WEBKIT_LOAD_STARTED && event <= WEBKIT_LOAD_FINISHED) mark(kEvents[event]);
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (!s.smoke_dir.empty()) run_smoke(s);
}

// Returning FALSE lets WebKit's own failure handling run. Headless runs end with 1; an interactive
// window stays open.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  auto& s = *static_cast<Shell*>(data);
  std::cerr << "halvex: cannot load " << uri << ": " << error->message << '\n';
  if (!s.smoke_dir.empty() || s.exit_after_render) finish(s, 1);
  return FALSE;
}

// Reached when the render probe reports the frame after text first appears. It prints the time
// since the Shell was built and quits linger_ms later with 0.
void on_rendered(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto& s = *static_cast<Shell*>(data);
  mark("first render");
  std::cout << "first-render-ms " << elapsed_ms(s) << std::endl;
  g_timeout_add(
      s.linger_ms,
      [](gpointer d) -> gboolean {
        finish(*static_cast<Shell*>(d), 0);
        return G_SOURCE_REMOVE;
      },
      &s);
}

// A smoke run fails at once; an ordinary window reloads so the interface comes back.
void on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& s = *static_cast<Shell*>(data);
  std::cerr << "halvex: the page's process ended ("
            << (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ran out of memory") << "); reloading\n";
  if (!s.smoke_dir.empty()) return finish(s, 1);
  webkit_web_view_reload(s.view);
}

// --- start ---

void activate(GtkApplication* app, gpointer data) {
  // A second activation only raises the existing window.
  auto& s = *static_cast<Shell*>(data);
  if (s.window) {
    gtk_window_present(s.window);
    return;
  }
  mark("activate");
  // Storage and cache go in a halvex folder under the user's data and cache directories.
  std::string data_dir = (std::filesystem::path(g_get_user_data_dir()) / "halvex").string();
  std::string cache_dir = (std::filesystem::path(g_get_user_cache_dir()) / "halvex").string();
  // A persistent session: the page's local storage (language, theme, editors) survives restarts.
  WebKitNetworkSession* session = webkit_network_session_new(data_dir.c_str(), cache_dir.c_str());

  WebKitWebContext* web = webkit_web_context_new();
  // One page, no back/forward navigation: the smallest cache model keeps memory near the engine's floor.
  webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");  // clipboard needs a secure context
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  webkit_web_context_register_uri_scheme(web, "app", answer_asset, &s, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Registered with reply, so the page's bridge calls return promises. The render and trace
  // handlers only receive messages, and each is added only when its mode is on.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bridge", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::bridge", G_CALLBACK(on_bridge_message), &s);
  if (s.exit_after_render) {
    webkit_user_content_manager_register_script_message_handler(content, "rendered", nullptr);
    g_signal_connect(content, "script-message-received::rendered", G_CALLBACK(on_rendered), &s);
    // Injected at document end, when the body exists; the trace script goes in at document start
    // so it catches the earliest milestones.
    WebKitUserScript* probe = webkit_user_script_new(kRenderProbe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    webkit_user_script_unref(probe);
  }
  if (trace.on) {
    webkit_user_content_manager_register_script_message_handler(content, "trace", nullptr);
    g_signal_connect(content, "script-message-received::trace", G_CALLBACK(on_trace_message), nullptr);
    WebKitUserScript* script = webkit_user_script_new(kTraceScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  // get() blocks until trimmed_font_stacks has finished; an invalid future, left when no display
  // variable was set, adds nothing.
  add_style_sheet(content, s.font_rules.valid() ? s.font_rules.get() : std::string());
  mark("font stacks ready");
  WebKitSettings* settings = webkit_settings_new();
  // Page script may use the clipboard; the app scheme is registered as secure for the same need.
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  if (!s.gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Developer tools are on only when HALVEX_DEVTOOLS is set, to any value.
  webkit_settings_set_enable_developer_extras(settings, g_getenv("HALVEX_DEVTOOLS") != nullptr);

  // The view takes its own references to the context, session, content manager and settings, so
  // the local references are dropped below.
  s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "network-session", session,
                                        "user-content-manager", content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(web);
  g_object_unref(session);
  mark("view created");

  GdkRGBA background{0.014f, 0.025f, 0.086f, 1.0f};  // the dark theme's background, no white flash
  webkit_web_view_set_background_color(s.view, &background);
  g_signal_connect(s.view, "load-changed", G_CALLBACK(on_load_changed), &s);
  g_signal_connect(s.view, "load-failed", G_CALLBACK(on_load_failed), &s);
  g_signal_connect(s.view, "permission-request", G_CALLBACK(on_permission), &s);
  g_signal_connect(s.view, "show-notification", G_CALLBACK(on_show_notification), &s);
  g_signal_connect(s.view, "web-process-terminated", G_CALLBACK(on_web_process_gone), &s);

  // Records each button press before the page handles it, for __window_start_drag.
  GtkEventController* presses = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
  g_signal_connect(presses, "event", G_CALLBACK(on_legacy_event), &s);
  gtk_widget_add_controller(GTK_WIDGET(s.view), presses);

  s.window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(s.window, "Halvex");
  // No system title bar: the page draws its own strip and moves the window through
  // __window_start_drag.
  gtk_window_set_decorated(s.window, FALSE);
  gtk_window_set_default_size(s.window, kWidth, kHeight);
  gtk_widget_set_size_request(GTK_WIDGET(s.window), kMinWidth, kMinHeight);
  gtk_window_set_child(s.window, GTK_WIDGET(s.view));
  // Centred at realize, when the X surface exists but before it is shown.
  g_signal_connect(s.window, "realize", G_CALLBACK(centre_on_x11), nullptr);
  // Clearing view on destroy makes queued emits skip their script instead of touching a freed
  // view.
  g_signal_connect(s.window, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Shell*>(d)->view = nullptr; }), &s);

  webkit_web_view_load_uri(s.view, kEntry);
  gtk_window_present(s.window);
  gtk_widget_grab_focus(GTK_WIDGET(s.view));
  mark("window presented");
}

}  // namespace

int run_desktop(platform::Platform& p, int, char**) {
  // Runs before any mark, so times count from the right origin and the T0 variable is gone before
  // WebKit starts its child processes.
  trace_init();
  mark("window program entered");
  // Only with a display to open: without one the door answers at once below.
  const auto set = [](const char* name) {
    const char* v = g_getenv(name);
    return v && *v;
  };
  std::future<std::string> font_rules;
  // Font matching starts now on another thread, so its slow first configuration load overlaps the
  // toolkit's start; activate collects the result.
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) font_rules = std::async(std::launch::async, trimmed_font_stacks);
  // Measured (bench/desktop): GL in this process and accelerated compositing in the page's process
  // cost about 190 MiB for a page that needs neither. HALVEX_GPU=1 keeps the toolkit's defaults.
  const bool gpu = g_getenv("HALVEX_GPU") != nullptr;
  // FALSE keeps a renderer the user already chose; the variable must be set before gtk_init_check
  // reads it.
  if (!gpu) g_setenv("GSK_RENDERER", "cairo", FALSE);
  // Fails when no display can be opened; the exit is 2, as in the no-WebKit build.
  if (!gtk_init_check()) {
    std::cerr << "halvex: no display to open the window on (is DISPLAY or WAYLAND_DISPLAY set?).\n"
                 "Run `halvex serve` instead and open the address it prints in a browser.\n";
    return 2;
  }
  mark("toolkit ready");
  Shell s(p);
  s.font_rules = std::move(font_rules);
  s.gpu = gpu;
  if (const char* dir = g_getenv("HALVEX_SMOKE_DIR"); dir && *dir) {
    s.smoke_dir = dir;
    // Made up front so the result and screenshot writes do not fail on a missing folder;
    // create_directories throws if it cannot make it.
    std::filesystem::create_directories(s.smoke_dir);
  }
  if (const char* linger = g_getenv("HALVEX_EXIT_AFTER_RENDER")) {
    s.exit_after_render = true;
    // Example: HALVEX_EXIT_AFTER_RENDER=500 quits 500 ms after the first render; an empty or
    // non-number value gives 0, quitting at the loop's next turn.
    s.linger_ms = static_cast<unsigned>(std::strtoul(linger, nullptr, 10));
  }

  // Notifications are sent in the application's name, hence the id; non-unique, so a second start
  // opens a second window instead of handing over to the first.
  s.app = gtk_application_new(kAppId, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(s.app, "activate", G_CALLBACK(activate), &s);
  if (!s.smoke_dir.empty() || s.exit_after_render) {
    // Headless runs must end even if the page never answers.
    g_timeout_add_seconds(
        60,
        [](gpointer d) -> gboolean {
          auto& s = *static_cast<Shell*>(d);
          std::cerr << "halvex: the page did not finish within 60 s\n";
          finish(s, 1);
          return G_SOURCE_REMOVE;
        },
        &s);
  }
  mark("event loop starting");
  // The program's own arguments are not passed on, so GApplication parses none of them; parse_cli
  // has already read the options.
  char* no_args[] = {nullptr};
  int status = g_application_run(G_APPLICATION(s.app), 0, no_args);
  g_object_unref(s.app);
  // A non-zero status from the application wins; otherwise the code set through finish, which is 0
  // in an ordinary run.
  return status != 0 ? status : s.exit_code;
}

}  // namespace halvex

#endif
