// The one window `main`: a web view that shows the embedded interface from the application's own
// URI scheme and passes the page's calls to the backend and the dialog facility.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "dialogs.h"
#include "gobject_ptr.h"
#include "lib.h"

namespace quillory::desktop {

class MainWindow {
 public:
  // Builds the window and its web view and starts loading the start page; closing the window ends
  // the main loop.
  MainWindow(Core& core, Dialogs& dialogs);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

 private:
  static void serve_file(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_closed(GtkWidget*, gpointer self);

  Core& core_;
  Dialogs& dialogs_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWindow* window_ = nullptr;     // owned by GTK's list of toplevels until it is closed
  WebKitWebView* view_ = nullptr;   // owned by the window
  bool closed_ = false;
};

}  // namespace quillory::desktop
