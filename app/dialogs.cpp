// Native dialogs over GtkFileChooserNative (portal-aware) and GtkMessageDialog.
#include "dialogs.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "dialog_paths.h"
#include "gobject_ptr.h"
#include "gtk_shim.h"

namespace quillory::desktop {
namespace {

// Which of the page's filters a GtkFileFilter stands for (its index, stored on the filter).
constexpr const char* kFilterIndexKey = "quillory-filter-index";

// Lives from show until the response; owns the dialog's reference and the page's callback.
struct PendingChooser {
  PendingChooser(GtkWindow* parent_window, GtkFileChooserAction chooser_action) : parent(parent_window), action(chooser_action) {
    // The window may go while the dialog is open; then a follow-up question has no parent.
    if (parent != nullptr) g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
  }
  ~PendingChooser() {
    if (parent != nullptr) g_object_remove_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&parent));
    // GTK's own dialog outlives this by a moment (the native dialog, still referenced here, owns it).
    for (GtkWidget** widget : {&fallback, &fallback_chooser}) {
      if (*widget == nullptr) continue;
      g_signal_handlers_disconnect_by_data(*widget, this);
      g_object_remove_weak_pointer(G_OBJECT(*widget), reinterpret_cast<gpointer*>(widget));
    }
  }
  PendingChooser(const PendingChooser&) = delete;
  PendingChooser& operator=(const PendingChooser&) = delete;

  GtkWindow* parent;
  GtkFileChooserAction action;
  GObjectPtr<GtkFileChooserNative> dialog;
  std::string title;
  std::vector<bridge::FileFilter> filters;
  Dialogs::PathDone done;
  Dialogs::AnswerWatch watch;
  // The page has its answer; the native dialog's own response, which follows, only ends this.
  bool answered = false;
  // Enter was pressed in the name field and the dialog has not decided yet; the source that gives
  // up waiting for it.
  guint deciding = 0;
  // GTK's own dialog where no portal is used, and the chooser in it.
  GtkWidget* fallback = nullptr;
  GtkWidget* fallback_chooser = nullptr;
};

// The extensions of the filter the user left selected; with none selected, those of the only filter.
std::vector<std::string> chosen_filter_extensions(GtkFileChooser* chooser, const std::vector<bridge::FileFilter>& filters) {
  if (GtkFileFilter* current = gtk_file_chooser_get_filter(chooser)) {
    const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(current), kFilterIndexKey));
    if (index >= 1 && index <= filters.size()) return filters[index - 1].extensions;
  }
  return filters.size() == 1 ? filters.front().extensions : std::vector<std::string>{};
}

struct PendingReplace {
  std::string path;
  Dialogs::PathDone done;
};

void on_replace_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingReplace> pending(static_cast<PendingReplace*>(data));
  shim::close_dialog(GTK_WIDGET(dialog));
  pending->done(response == GTK_RESPONSE_ACCEPT ? std::optional<std::string>(std::move(pending->path))
                                                : std::nullopt);
}

// GTK asked about the name as typed; the name with the extension added is a different file, so the
// same question is asked about it, in GTK's own words (and translation). Cancel keeps the file and
// cancels the save; it is also the default, so an Enter still held from the chooser replaces nothing.
void confirm_replace(GtkWindow* parent, const std::string& title, std::string path, Dialogs::PathDone done) {
  const std::filesystem::path p(path);
  GCharPtr name(g_filename_display_basename(path.c_str()));
  GCharPtr folder(g_filename_display_name(p.parent_path().c_str()));
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, g_dgettext("gtk30", "A file named “%s” already exists.  Do you want to replace it?"),
      name.get());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      g_dgettext("gtk30", "The file already exists in “%s”.  Replacing it will overwrite its contents."),
      folder.get());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), g_dgettext("gtk30", "_Replace"), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  auto* pending = new PendingReplace{std::move(path), std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_replace_response), pending);
  shim::present_dialog(dialog);
}

// Hands the page the chooser's answer, once. False when a further question stands between the
// two (the name with the extension added is an existing file).
bool answer_chooser(PendingChooser* pending, gint response) {
  if (std::exchange(pending->answered, true)) return false;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
  std::string chosen = response == GTK_RESPONSE_ACCEPT ? shim::chooser_path(chooser) : std::string();
  if (chosen.empty()) {
    pending->done(std::nullopt);
    return true;
  }
  if (pending->action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    std::string completed =
        bridge::path_with_filter_extension(chosen, chosen_filter_extensions(chooser, pending->filters));
    if (completed != chosen && bridge::would_replace(completed)) {
      confirm_replace(pending->parent, pending->title, std::move(completed), std::move(pending->done));
      return false;
    }
    chosen = std::move(completed);
  }
  pending->done(std::move(chosen));
  return true;
}

// How long a dialog may take to check a name before keys typed meanwhile go to it after all. It
// ends sooner when the dialog stays: it opens a window (asks about replacing a file, shows an
// error; the window's input guard sees that) or goes into the folder that was typed.
constexpr guint kDecidingMs = 5000;

void decided(PendingChooser* pending, bool gone) {
  if (pending->deciding == 0) return;
  g_source_remove(std::exchange(pending->deciding, 0));
  if (pending->watch.decided) pending->watch.decided(gone);
}

gboolean on_deciding_over(gpointer data) {
  auto* pending = static_cast<PendingChooser*>(data);
  pending->deciding = 0;
  if (pending->watch.decided) pending->watch.decided(false);
  return G_SOURCE_REMOVE;
}

void on_chooser_response(GtkNativeDialog*, gint response, gpointer data) {
  // GObject holds its own reference while the signal is emitted, so dropping ours here is safe.
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  const bool answered = answer_chooser(pending.get(), response);
  decided(pending.get(), answered && response == GTK_RESPONSE_ACCEPT);
}

// Where no portal shows the dialog, GTK shows a GtkFileChooserDialog of its own, and takes its time
// to close it: Enter in the name field "presses" the Save button for a quarter of a second, with
// the keyboard grabbed, before it answers; once the chooser has checked the name it presses the
// button again, for another quarter. The dialog stays on screen for over half a second after the
// user has answered it, and takes the keys typed meanwhile, which the user meant for the window.
// So Enter in a field that would press the default button gives the dialog that response at once,
// and the answer goes to the page, and the dialog off the screen, as soon as the chooser has
// accepted the name.

// A list of completions open under the name field takes Enter itself.
bool has_visible_popup(GtkWindow* dialog) {
  GList* toplevels = gtk_window_list_toplevels();
  bool found = false;
  for (GList* l = toplevels; l != nullptr && !found; l = l->next) {
    GtkWindow* window = GTK_WINDOW(l->data);
    found = window != dialog && gtk_window_get_transient_for(window) == dialog &&
            gtk_widget_get_visible(GTK_WIDGET(window));
  }
  g_list_free(toplevels);
  return found;
}

gboolean on_fallback_key(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto* pending = static_cast<PendingChooser*>(data);
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter) {
    return FALSE;
  }
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return FALSE;
  GtkWindow* dialog = GTK_WINDOW(widget);
  GtkWidget* focus = gtk_window_get_focus(dialog);
  if (focus == nullptr || !GTK_IS_ENTRY(focus) || !gtk_entry_get_activates_default(GTK_ENTRY(focus)) ||
      gtk_entry_get_text_length(GTK_ENTRY(focus)) == 0) {
    return FALSE;
  }
  // The Save button may still be insensitive while the folder loads; the chooser itself checks
  // the name when it gets the response.
  GtkWidget* save = gtk_window_get_default_widget(dialog);
  const gint response = save != nullptr ? gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog), save) : GTK_RESPONSE_NONE;
  if (response == GTK_RESPONSE_NONE || has_visible_popup(dialog)) return FALSE;
  if (pending->deciding == 0 && !pending->answered) {
    pending->deciding = g_timeout_add(kDecidingMs, on_deciding_over, pending);
    if (pending->watch.deciding) pending->watch.deciding();
  }
  gtk_dialog_response(GTK_DIALOG(dialog), response);
  return TRUE;
}

void on_fallback_accepted(GtkWidget* chooser_widget, gpointer data) {
  auto* pending = static_cast<PendingChooser*>(data);
  if (pending->answered) return;
  gtk_widget_hide(gtk_widget_get_toplevel(chooser_widget));
  decided(pending, answer_chooser(pending, GTK_RESPONSE_ACCEPT));
}

void on_fallback_folder_changed(GtkFileChooser*, gpointer data) {
  decided(static_cast<PendingChooser*>(data), false);
}

void find_chooser_widget(GtkWidget* widget, gpointer found) {
  auto* result = static_cast<GtkWidget**>(found);
  if (*result != nullptr) return;
  if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) {
    *result = widget;
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), find_chooser_widget, found);
  }
}

// GTK's dialog behind the native one: a file chooser dialog that was not there before the native
// one was made.
GtkWidget* fallback_dialog(GList* before) {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = toplevels; l != nullptr && found == nullptr; l = l->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && g_list_find(before, l->data) == nullptr) found = GTK_WIDGET(l->data);
  }
  g_list_free(toplevels);
  return found;
}

// Connects the shortcuts above, until `pending` goes.
void speed_up_fallback(GtkWidget* dialog, PendingChooser* pending) {
  pending->fallback = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&pending->fallback));
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_fallback_key), pending);
  g_signal_connect(dialog, "current-folder-changed", G_CALLBACK(on_fallback_folder_changed), pending);
  GtkWidget* chooser_widget = nullptr;
  find_chooser_widget(dialog, &chooser_widget);
  if (chooser_widget != nullptr && g_signal_lookup("response-requested", G_OBJECT_TYPE(chooser_widget)) != 0) {
    pending->fallback_chooser = chooser_widget;
    g_object_add_weak_pointer(G_OBJECT(chooser_widget), reinterpret_cast<gpointer*>(&pending->fallback_chooser));
    g_signal_connect(chooser_widget, "response-requested", G_CALLBACK(on_fallback_accepted), pending);
  }
}

void add_filters(GtkFileChooser* chooser, const std::vector<bridge::FileFilter>& filters) {
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const bridge::FileFilter& f = filters[i];
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, bridge::extension_pattern(ext).c_str());
    }
    g_object_set_data(G_OBJECT(filter), kFilterIndexKey, GSIZE_TO_POINTER(i + 1));
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void show_chooser(GtkWindow* parent, const std::string& title, GtkFileChooserAction action,
                  const std::vector<bridge::FileFilter>& filters, const std::optional<std::string>& default_path,
                  const Dialogs::AnswerWatch& watch, Dialogs::PathDone done) {
  // GTK makes its own dialog (where no portal is used) together with the native one.
  GList* before = gtk_window_list_toplevels();
  auto pending = std::make_unique<PendingChooser>(parent, action);
  pending->title = title;
  pending->filters = filters;
  pending->watch = watch;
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
  PendingChooser* owned = pending.release();
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), owned);
  gtk_native_dialog_show(native);
  if (GtkWidget* fallback = fallback_dialog(before)) speed_up_fallback(fallback, owned);
  g_list_free(before);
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
               options.filters, options.default_path, watch_, std::move(done));
}

void Dialogs::save(const bridge::SaveDialog& options, PathDone done) {
  show_chooser(parent_, options.title, GTK_FILE_CHOOSER_ACTION_SAVE, options.filters, options.default_path, watch_,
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
