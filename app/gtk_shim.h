// Every call whose form depends on the GTK or WebKitGTK version lives here, so the shell's own code
// reads the same on any version. Built against GTK 3 with WebKitGTK 4.1 (2.40 or newer: script
// message replies); a port to GTK 4 / WebKitGTK 6.0 changes this file and nothing else.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "gobject_ptr.h"

#if GTK_MAJOR_VERSION != 3
#error "the desktop shell is built against GTK 3"
#endif
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the desktop shell needs WebKitGTK 2.40 or newer (script message handlers with reply)"
#endif

namespace quillory::desktop::shim {

// Opens the display. On failure `error` holds GTK's reason.
inline bool init_toolkit(int& argc, char**& argv, std::string& error) {
  GError* raw = nullptr;
  if (gtk_init_with_args(&argc, &argv, nullptr, nullptr, nullptr, &raw)) return true;
  GErrorPtr e(raw);
  error = e ? e->message : "cannot open the display";
  return false;
}

inline void run_main_loop() { gtk_main(); }
inline void quit_main_loop() { gtk_main_quit(); }

inline GtkWindow* new_toplevel_window() { return GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)); }
inline void set_window_child(GtkWindow* window, GtkWidget* child) { gtk_container_add(GTK_CONTAINER(window), child); }
inline void show_window(GtkWindow* window) { gtk_widget_show_all(GTK_WIDGET(window)); }
inline void set_default_icon(GdkPixbuf* icon) { gtk_window_set_default_icon(icon); }
inline void connect_window_closed(GtkWindow* window, GCallback on_closed, gpointer data) {
  g_signal_connect(window, "destroy", on_closed, data);
}
// The user (or the window manager) asks the window to close. The handler has GTK 3's form
// `gboolean (GtkWidget*, GdkEvent*, gpointer)`; TRUE keeps the window open.
inline void connect_close_requested(GtkWindow* window, GCallback on_request, gpointer data) {
  g_signal_connect(window, "delete-event", on_request, data);
}
inline void destroy_window(GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// A web context whose storage (local storage, caches) persists in the given folders. Empty folders
// leave WebKit's own defaults.
inline GObjectPtr<WebKitWebContext> new_web_context(const std::string& data_dir, const std::string& cache_dir) {
  GObjectPtr<WebKitWebsiteDataManager> manager(
      data_dir.empty() ? webkit_website_data_manager_new(nullptr)
                       : webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                         "base-cache-directory", cache_dir.c_str(), nullptr));
  return GObjectPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(manager.get()));
}

// A web view (floating: the window that receives it owns it).
inline WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content) {
  return WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
}

// The signal that carries a page's message with its reply handle, for a handler named `name`.
inline std::string message_with_reply_signal(const char* name) {
  return std::string("script-message-with-reply-received::") + name;
}

// Answers a request on the application's scheme with status 200 and the content type both as the
// response's MIME type and as a Content-Type header (which fetch() on the page can read).
inline void finish_scheme_request(WebKitURISchemeRequest* request, GInputStream* body, gint64 size,
                                  const char* content_type) {
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body, size));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

inline void set_chooser_folder(GtkFileChooser* chooser, const std::string& folder) {
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
}
inline void set_chooser_file(GtkFileChooser* chooser, const std::string& path) {
  gtk_file_chooser_set_filename(chooser, path.c_str());
}
// The chosen path, or empty.
inline std::string chooser_path(GtkFileChooser* chooser) {
  GCharPtr name(gtk_file_chooser_get_filename(chooser));
  return name ? std::string(name.get()) : std::string();
}
inline void confirm_overwrite(GtkFileChooser* chooser) { gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE); }

inline void present_dialog(GtkWidget* dialog) { gtk_widget_show_all(dialog); }
// Shows a modal dialog and waits for its answer in a nested main loop.
inline gint run_dialog(GtkWidget* dialog) { return gtk_dialog_run(GTK_DIALOG(dialog)); }
inline void close_dialog(GtkWidget* dialog) { gtk_widget_destroy(dialog); }

}  // namespace quillory::desktop::shim
