// The one window `main`: a web view that shows the embedded interface from the application's own
// URI scheme and passes the page's calls to the backend and the dialog facility.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "bridge.h"
#include "dialogs.h"
#include "gobject_ptr.h"
#include "input_guard.h"
#include "lib.h"
#include "print_dialog.h"

namespace quillory::desktop {

class PageReply;

class MainWindow {
 public:
  // Builds the window and its web view and starts loading the start page. A request to close the
  // window first lets the page finish its writes (a few seconds at most) and ask about what it could
  // not save (the window stays when the user says so); the window's end ends the main loop.
  MainWindow(Core& core, Dialogs& dialogs);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

 private:
  static void serve_file(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_printed(GObject* view, GAsyncResult* result, gpointer reply);
  static gboolean on_close_requested(GtkWidget*, GdkEvent*, gpointer self);
  static void on_page_ready_to_close(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_close_wait_over(gpointer self);
  static void on_closed(GtkWidget*, gpointer self);
  // Destroys the window (once), ending any wait for the page.
  void close_now();
  // The page keeps the window (the user chose to stay): the close request is over.
  void stay_open();
  // While the page asks the user something during a close request, the request's time limit stands
  // still; true when it was running.
  bool pause_close_wait();
  void resume_close_wait();
  void print(const bridge::Print& request, const std::shared_ptr<PageReply>& answer);

  Core& core_;
  Dialogs& dialogs_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWindow* window_ = nullptr;     // owned by GTK's list of toplevels until it is closed
  WebKitWebView* view_ = nullptr;   // owned by the window
  std::unique_ptr<InputGuard> input_guard_;
  bool closed_ = false;
  PrintDialog print_dialog_;
  bool printing_ = false;  // a print operation of the page is under way
  // Between the first close request and the window's end: the page is settling its writes.
  bool closing_ = false;
  GObjectPtr<GCancellable> close_wait_;
  guint close_timer_ = 0;
};

}  // namespace quillory::desktop
