/* The anchor of the desktop start-up benchmark: about the least a WebKitGTK program can be, one
 * GTK 3 window of the shell's size with one web view that shows a heading, with WebKitGTK's
 * defaults throughout. The shell's start time and memory are read against this program's, measured
 * in the same run under the same conditions.
 *
 *   quillory-bench-minimal-webview
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal WebKitGTK");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><h1>Costume Quillory</h1>", NULL);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
