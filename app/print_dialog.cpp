// WebKitGTK's own print dialog cannot be used as it is: it starts every print in portrait whatever
// the page's @page rule says, and the settings it returns make WebKitGTK 2.50 draw nothing on
// landscape pages printed to a PDF file. So the shell shows GTK's print dialog itself, with the
// same options, and hands the choice to the web view's print operation.
#include "print_dialog.h"

#include <gtk/gtkunixprint.h>

#include "gtk_shim.h"

namespace quillory::desktop {

void PrintDialog::attach(WebKitWebView* view, GtkWindow* parent) {
  parent_ = parent;
  g_signal_connect(view, "print", G_CALLBACK(&PrintDialog::on_print), this);
}

void PrintDialog::window_closed() {
  parent_ = nullptr;
  if (open_dialog_ != nullptr) gtk_dialog_response(GTK_DIALOG(open_dialog_), GTK_RESPONSE_CANCEL);
}

gboolean PrintDialog::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
  static_cast<PrintDialog*>(self)->run(operation);
  // Handled either way: a print operation that is not started releases the page's window.print().
  return TRUE;
}

void PrintDialog::run(WebKitPrintOperation* operation) {
  if (parent_ == nullptr || open_dialog_ != nullptr) return;

  GObjectPtr<GtkPageSetup> setup(page_setup_ ? gtk_page_setup_copy(page_setup_.get()) : gtk_page_setup_new());
  if (next_orientation_) {
    gtk_page_setup_set_orientation(setup.get(), *next_orientation_ == bridge::PageOrientation::Landscape
                                                    ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                    : GTK_PAGE_ORIENTATION_PORTRAIT);
    next_orientation_.reset();
  }

  GtkWidget* dialog = gtk_print_unix_dialog_new(g_dgettext("gtk30", "Print"), parent_);
  GtkPrintUnixDialog* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
  if (settings_) gtk_print_unix_dialog_set_settings(print_dialog, settings_.get());
  gtk_print_unix_dialog_set_page_setup(print_dialog, setup.get());
  gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
  // What WebKitGTK's print operation does itself (it writes PDF, which GTK passes to the printer).
  gtk_print_unix_dialog_set_manual_capabilities(
      print_dialog,
      static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                                        GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                                        GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                        GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF));

  // Modal with its own loop, as WebKitGTK runs its dialog: the page waits in window.print() anyway.
  open_dialog_ = dialog;
  const gint response = shim::run_dialog(dialog);
  open_dialog_ = nullptr;

  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print_dialog);
  const bool print = response == GTK_RESPONSE_OK && printer != nullptr && parent_ != nullptr;
  if (print) {
    settings_ = adopt(gtk_print_unix_dialog_get_settings(print_dialog));
    gtk_print_settings_set_printer(settings_.get(), gtk_printer_get_name(printer));
    // Without a format WebKitGTK prints landscape pages blank; PDF is the one it writes.
    if (gtk_print_settings_get(settings_.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT) == nullptr) {
      gtk_print_settings_set(settings_.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    }
    page_setup_ = adopt(gtk_page_setup_copy(gtk_print_unix_dialog_get_page_setup(print_dialog)));
    webkit_print_operation_set_print_settings(operation, settings_.get());
    webkit_print_operation_set_page_setup(operation, page_setup_.get());
  }
  shim::close_dialog(dialog);
  if (print) webkit_print_operation_print(operation);
}

}  // namespace quillory::desktop
