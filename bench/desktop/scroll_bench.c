/* How smoothly a web view scrolls a long table under each hardware-acceleration policy: the
 * measurement behind the shell's rendering settings. One GTK 3 window of the shell's size shows a
 * page that builds a 5,000-row table (scene-table-like cells, some wrapping); the page then scrolls
 * by a fixed step on every animation frame for a few seconds and records the frame intervals, and
 * finally jumps to the last row and records how long that frame took. Prints one line:
 *
 *   policy=never frames=170 median_ms=16.7 p95_ms=17.9 max_ms=33.4 over_50ms=0 jump_ms=41.2
 *
 *   quillory-bench-scroll [--policy always|never] [--rows N] [--step PX] [--seconds S] [--shot FILE.png]
 *                         [--stay]
 *
 * --shot saves the window as the X server shows it after the jump, to see that the end of the
 * table was drawn. --stay keeps the program running after the measurement (for a watcher that
 * reads its processes and ends it) instead of quitting.
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* kPage =
    "<!doctype html><meta charset=utf-8><style>"
    "body{margin:0;font:13px sans-serif}table{border-collapse:collapse;width:100%;table-layout:fixed}"
    "td{border:1px solid #ddd;padding:4px 6px;vertical-align:top}tr:nth-child(even){background:#f7f7f7}"
    "</style><table id=t></table><script>"
    "const rows = Number(location.hash.slice(1)) || 5000;"
    "const body = document.createElement('tbody');"
    "for (let i = 1; i <= rows; i++) {"
    "  const tr = document.createElement('tr');"
    "  const cells = [i, 'E' + (1 + i % 8), i % 3 ? 'INT' : 'EXT', ['DAY', 'NIGHT', 'DUSK'][i % 3],"
    "    'Harbour, Pier ' + (i % 40), 'Anna, Ben, Guests \\u00d7' + (i % 30),"
    "    'Scene ' + i + (i % 4 ? ': a short synopsis.' : ': a longer synopsis that wraps onto a second line in a narrow column.'),"
    "    i % 5 ? '' : 'Coat from day ' + (i % 12)];"
    "  for (const c of cells) { const td = document.createElement('td'); td.textContent = c; tr.appendChild(td); }"
    "  body.appendChild(tr);"
    "}"
    "document.getElementById('t').appendChild(body);"
    "</script>";

/* The body of an async function run in the page once it has loaded. */
static const char* kMeasure =
    "const frame = () => new Promise(requestAnimationFrame);"
    "await frame(); await frame();"
    "const gaps = []; let last = await frame(); const until = last + seconds * 1000;"
    "while (last < until) { scrollBy(0, step); const t = await frame(); gaps.push(t - last); last = t; }"
    "const before = await frame(); scrollTo(0, document.documentElement.scrollHeight); const jump = (await frame()) - before;"
    "gaps.sort((a, b) => a - b);"
    "const q = (p) => gaps[Math.min(gaps.length - 1, Math.floor(p * gaps.length))];"
    "return `frames=${gaps.length} median_ms=${q(0.5).toFixed(1)} p95_ms=${q(0.95).toFixed(1)} `"
    "  + `max_ms=${gaps[gaps.length - 1].toFixed(1)} over_50ms=${gaps.filter((g) => g > 50).length} jump_ms=${jump.toFixed(1)}`;";

static const char* policy_name = "always";
static const char* shot_file = NULL;
static int status = 1;
static gboolean stay = FALSE;

static gboolean save_shot_and_quit(gpointer data) {
  GtkWidget* window = GTK_WIDGET(data);
  if (shot_file != NULL) {
    GdkWindow* w = gtk_widget_get_window(window);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
    if (pixbuf != NULL) {
      gdk_pixbuf_save(pixbuf, shot_file, "png", NULL, NULL);
      g_object_unref(pixbuf);
    }
  }
  if (!stay) gtk_main_quit();
  return G_SOURCE_REMOVE;
}

static void on_measured(GObject* view, GAsyncResult* result, gpointer window) {
  GError* error = NULL;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != NULL) {
    char* text = jsc_value_to_string(value);
    printf("policy=%s %s\n", policy_name, text);
    g_free(text);
    g_object_unref(value);
    status = 0;
  } else {
    fprintf(stderr, "quillory-bench-scroll: %s\n", error->message);
    g_error_free(error);
  }
  fflush(stdout);
  /* A moment for the last frame to reach the X server before the picture is taken. */
  g_timeout_add(300, save_shot_and_quit, window);
}

static double step = 60, seconds = 3;

static gboolean start_measuring(gpointer view) {
  GVariantDict args;
  g_variant_dict_init(&args, NULL);
  g_variant_dict_insert(&args, "step", "d", step);
  g_variant_dict_insert(&args, "seconds", "d", seconds);
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), kMeasure, -1, g_variant_dict_end(&args), NULL,
                                                 NULL, NULL, on_measured,
                                                 gtk_widget_get_toplevel(GTK_WIDGET(view)));
  return G_SOURCE_REMOVE;
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  /* A second for the table's layout and first paint to finish, so the scrolling is what is timed. */
  if (event == WEBKIT_LOAD_FINISHED) g_timeout_add(1000, start_measuring, view);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int rows = 5000;
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : NULL;
    if (strcmp(argv[i], "--stay") == 0) {
      stay = TRUE;
      continue;
    }
    if (value != NULL && strcmp(argv[i], "--policy") == 0) {
      policy_name = value;
    } else if (value != NULL && strcmp(argv[i], "--rows") == 0) {
      rows = atoi(value);
    } else if (value != NULL && strcmp(argv[i], "--step") == 0) {
      step = atof(value);
    } else if (value != NULL && strcmp(argv[i], "--seconds") == 0) {
      seconds = atof(value);
    } else if (value != NULL && strcmp(argv[i], "--shot") == 0) {
      shot_file = value;
    } else {
      fprintf(stderr,
              "usage: quillory-bench-scroll [--policy always|never] [--rows N] [--step PX] [--seconds S] [--shot FILE.png]"
              " [--stay]\n");
      return 2;
    }
    ++i;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Scroll benchmark");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = webkit_web_view_new();
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
      strcmp(policy_name, "never") == 0 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  char base[64];
  snprintf(base, sizeof base, "about:blank#%d", rows);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, base);

  gtk_widget_show_all(window);
  gtk_main();
  return status;
}
