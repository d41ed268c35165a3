// Printing the page: the system's print dialog for every print request of the web view, with the
// page setup turned as the page asked.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "bridge.h"
#include "gobject_ptr.h"

namespace quillory::desktop {

class PrintDialog {
 public:
  // Handles the print requests of `view` (window.print() in the page).
  void attach(WebKitWebView* view, GtkWindow* parent);
  // The orientation of the next print request; none keeps the last page setup of this session.
  void set_next_orientation(std::optional<bridge::PageOrientation> orientation) { next_orientation_ = orientation; }
  // The window has gone: an open dialog is cancelled.
  void window_closed();

 private:
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  void run(WebKitPrintOperation* operation);

  GtkWindow* parent_ = nullptr;
  GtkWidget* open_dialog_ = nullptr;  // while one is shown
  std::optional<bridge::PageOrientation> next_orientation_;
  // What the last print of this session chose, offered again by the next one.
  GObjectPtr<GtkPrintSettings> settings_;
  GObjectPtr<GtkPageSetup> page_setup_;
};

}  // namespace quillory::desktop
