// The floor of the desktop benchmark: a bare GTK 4 window of the same size with one WebKitGTK view
// showing an empty page from memory. It reports its first drawn frame the same way Halvex does
// ("first-render-ms" on stdout), then quits FLOOR_LINGER_MS later. Engine and toolkit defaults
// unless FLOOR_SOFTWARE=1 (and GSK_RENDERER=cairo from the caller) match Halvex's settings.
#include <cstdio>
#include <cstdlib>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>floor</title></head><body>"
    "<script>requestAnimationFrame(() => window.webkit.messageHandlers.rendered.postMessage(''));</script>"
    "</body></html>";

GMainLoop* loop;
gint64 started;
gint64 trace_t0;
bool tracing;

// The same start-up marks as Halvex's (HALVEX_STARTUP_TRACE, HALVEX_TRACE_T0_US), for comparison.
void mark(const char* name) {
  if (tracing)
    std::fprintf(stderr, "startup-mark %.1f %s\n", static_cast<double>(g_get_monotonic_time() - trace_t0) / 1000.0,
                 name);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  static constexpr const char* kEvents[] = {"load started", "load redirected", "load committed", "load finished"};
  if (event >= WEBKIT_LOAD_STARTED && event <= WEBKIT_LOAD_FINISHED) mark(kEvents[event]);
}

void on_rendered(WebKitUserContentManager*, JSCValue*, gpointer) {
  mark("first render");
  std::printf("first-render-ms %.3f\n", static_cast<double>(g_get_monotonic_time() - started) / 1000.0);
  std::fflush(stdout);
  const char* linger = g_getenv("FLOOR_LINGER_MS");
  g_timeout_add(
      linger ? static_cast<guint>(std::strtoul(linger, nullptr, 10)) : 0,
      [](gpointer) -> gboolean {
        g_main_loop_quit(loop);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

int main() {
  started = g_get_monotonic_time();
  tracing = g_getenv("HALVEX_STARTUP_TRACE") != nullptr;
  const char* t0 = g_getenv("HALVEX_TRACE_T0_US");
  trace_t0 = t0 && *t0 ? g_ascii_strtoll(t0, nullptr, 10) : started;
  g_unsetenv("HALVEX_TRACE_T0_US");
  mark("window program entered");
  if (!gtk_init_check()) {
    std::fprintf(stderr, "floor: no display\n");
    return 2;
  }
  mark("toolkit ready");
  loop = g_main_loop_new(nullptr, FALSE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "rendered", nullptr);
  g_signal_connect(content, "script-message-received::rendered", G_CALLBACK(on_rendered), nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  // FLOOR_SOFTWARE=1 applies the page setting Halvex uses, for a like-for-like floor.
  if (g_getenv("FLOOR_SOFTWARE"))
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  mark("view created");
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_window_present(GTK_WINDOW(window));
  mark("window presented");
  g_timeout_add_seconds(
      60,
      [](gpointer) -> gboolean {
        std::fprintf(stderr, "floor: no frame within 60 s\n");
        std::exit(1);
      },
      nullptr);
  g_main_loop_run(loop);
  return 0;
}
