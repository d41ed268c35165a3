// The window's hook on the windowing system's events: keys and clicks meant for the web view reach
// it in the order the user made them, however busy the page is (see input_order.h for why WebKit
// alone does not keep that order). It sees every event once, before GTK dispatches it, and holds
// back what must wait; the page acknowledges what it received from an isolated script world, so
// the interface's own scripts neither see nor need any of it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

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
  // A dialog has just given the page its answer: keys and clicks wait until the page is done acting
  // on it (it may show another screen, which is what the user's next keys are meant for).
  void page_acts_on_answer();
  // The page sent the window a message (a command, a dialog): it is not done yet.
  void page_spoke() { spoke_ = true; }
  // A dialog answered with a key is deciding whether it goes: keys typed meanwhile wait.
  void dialog_deciding() { dialog_deciding_ = true; }
  // It has decided: gone, the keys go to the window (behind the page's work on the answer); still
  // there, they go to it as they were typed.
  void dialog_decided(bool gone);

 private:
  static void on_event(GdkEvent* event, gpointer self);
  static void on_key_seen(WebKitUserContentManager*, gpointer, gpointer self);
  static void on_button_seen(WebKitUserContentManager*, gpointer, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_page_answered(GObject* view, GAsyncResult* result, gpointer self);
  static void on_page_drawn(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_wait_over(gpointer self);

  // The event as the order sees it, or nothing for events it leaves alone.
  bool classify(GdkEvent* event, HeldInput& input) const;
  // After every change: a round trip through the page while events are held, and a time limit.
  void keep_waiting();
  // One round trip through the page that comes back once it has drawn a frame.
  void ask_for_frame();
  void stop_acting();

  GtkWindow* window_;
  WebKitWebView* view_;
  InputOrder order_;
  bool active_ = true;
  bool asking_ = false;  // a round trip through the page is under way
  guint wait_timer_ = 0;
  // While the page acts on an answer: the frames it drew without sending a message meanwhile.
  bool acting_ = false;
  bool asking_frame_ = false;
  bool spoke_ = false;
  int quiet_frames_ = 0;
  bool dialog_deciding_ = false;
  std::vector<std::shared_ptr<GdkEvent>> dialog_keys_;  // typed while a dialog decided
  GObjectPtr<GCancellable> cancel_;
};

}  // namespace quillory::desktop
