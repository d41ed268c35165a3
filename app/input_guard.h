// The window's hook on the windowing system's events: keys and clicks meant for the web view reach
// it in the order the user made them, however busy the page is (see input_order.h for why WebKit
// alone does not keep that order). It sees every event once, before GTK dispatches it, and holds
// back what must wait; the page acknowledges what it received from an isolated script world, so
// the interface's own scripts neither see nor need any of it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.h"
#include "input_order.h"

namespace quillory::desktop {

class InputGuard {
 public:
  // Installs the hook for the events of `window`, whose only child is `view`; `content` is the
  // view's content manager, which receives the page's acknowledgements.
  InputGuard(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content);
  ~InputGuard();
  InputGuard(const InputGuard&) = delete;
  InputGuard& operator=(const InputGuard&) = delete;

  // The window is going: everything held is handed on, and nothing more is held.
  void window_closed();

 private:
  static void on_event(GdkEvent* event, gpointer self);
  static void on_key_seen(WebKitUserContentManager*, gpointer, gpointer self);
  static void on_button_seen(WebKitUserContentManager*, gpointer, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_page_answered(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_wait_over(gpointer self);

  // The event as the order sees it, or nothing for events it leaves alone.
  bool classify(GdkEvent* event, HeldInput& input) const;
  // After every change: a round trip through the page while events are held, and a time limit.
  void keep_waiting();

  GtkWindow* window_;
  WebKitWebView* view_;
  InputOrder order_;
  bool active_ = true;
  bool asking_ = false;  // a round trip through the page is under way
  guint wait_timer_ = 0;
  GObjectPtr<GCancellable> cancel_;
};

}  // namespace quillory::desktop
