// Native dialogs over GtkFileChooserNative (portal-aware) and GtkMessageDialog.
#include "dialogs.h"

#include <filesystem>

#include "gobject_ptr.h"
#include "gtk_shim.h"

namespace quillory::desktop {
namespace {

// Lives from show until the response; owns the dialog's reference and the page's callback.
struct PendingChooser {
  GObjectPtr<GtkFileChooserNative> dialog;
  Dialogs::PathDone done;
};

void on_chooser_response(GtkNativeDialog*, gint response, gpointer data) {
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::string chosen = shim::chooser_path(GTK_FILE_CHOOSER(pending->dialog.get()));
    if (!chosen.empty()) path = std::move(chosen);
  }
  pending->done(std::move(path));
  // GObject holds its own reference while the signal is emitted, so dropping ours here is safe.
}

void add_filters(GtkFileChooser* chooser, const std::vector<bridge::FileFilter>& filters) {
  for (const bridge::FileFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, bridge::extension_pattern(ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void show_chooser(GtkWindow* parent, const std::string& title, GtkFileChooserAction action,
                  const std::vector<bridge::FileFilter>& filters, const std::optional<std::string>& default_path,
                  Dialogs::PathDone done) {
  auto pending = std::make_unique<PendingChooser>();
  pending->dialog = adopt(gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->dialog.get()), TRUE);
  add_filters(chooser, filters);

  const bridge::DialogStart start = bridge::dialog_start(default_path);
  if (start.folder) shim::set_chooser_folder(chooser, *start.folder);
  if (start.file_name) {
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_current_name(chooser, start.file_name->c_str());
    } else if (start.folder) {
      shim::set_chooser_file(chooser, (std::filesystem::path(*start.folder) / *start.file_name).string());
    }
  }
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) shim::confirm_overwrite(chooser);

  pending->done = std::move(done);
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(pending->dialog.get());
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), pending.release());
  gtk_native_dialog_show(native);
}

struct PendingMessage {
  Dialogs::ChoiceDone done;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingMessage> pending(static_cast<PendingMessage*>(data));
  shim::close_dialog(GTK_WIDGET(dialog));
  pending->done(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
}

GtkMessageType message_type(bridge::MessageKind kind) {
  switch (kind) {
    case bridge::MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case bridge::MessageKind::Error: return GTK_MESSAGE_ERROR;
    case bridge::MessageKind::Info: break;
  }
  return GTK_MESSAGE_INFO;
}

GtkButtonsType buttons_type(bridge::MessageButtons buttons) {
  switch (buttons) {
    case bridge::MessageButtons::OkCancel: return GTK_BUTTONS_OK_CANCEL;
    case bridge::MessageButtons::YesNo: return GTK_BUTTONS_YES_NO;
    case bridge::MessageButtons::Ok: break;
  }
  return GTK_BUTTONS_OK;
}

}  // namespace

void Dialogs::open(const bridge::OpenDialog& options, PathDone done) {
  show_chooser(parent_, options.title,
               options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
               options.filters, options.default_path, std::move(done));
}

void Dialogs::save(const bridge::SaveDialog& options, PathDone done) {
  show_chooser(parent_, options.title, GTK_FILE_CHOOSER_ACTION_SAVE, options.filters, options.default_path,
               std::move(done));
}

void Dialogs::message(const bridge::MessageDialog& options, ChoiceDone done) {
  // The title is the bold first line and the message the text below it, as GTK lays out alerts.
  const bool titled = !options.title.empty();
  GtkWidget* dialog = gtk_message_dialog_new(parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(options.kind), buttons_type(options.buttons), "%s",
                                             titled ? options.title.c_str() : options.message.c_str());
  if (titled) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", options.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  }
  // Enter answers OK or Yes; Escape and closing answer no.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog),
                                  options.buttons == bridge::MessageButtons::YesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new PendingMessage{std::move(done)});
  shim::present_dialog(dialog);
}

}  // namespace quillory::desktop
