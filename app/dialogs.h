// The dialog facility: native open, save, folder and message dialogs for the page's shell operations.
// Every dialog is modal to the main window but shown without a nested main loop; its answer arrives
// through the callback, so the page's other calls keep being served while it is open.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "bridge.h"

namespace quillory::desktop {

class Dialogs {
 public:
  using PathDone = std::function<void(std::optional<std::string>)>;
  using ChoiceDone = std::function<void(bool)>;

  // What the window is told about a file dialog answered with a key (Enter in its name field):
  // `deciding` when the dialog is checking the answer (keys typed now are not meant for it), and
  // `decided` once that is over, with true when the dialog has gone with the answer.
  struct AnswerWatch {
    std::function<void()> deciding;
    std::function<void(bool gone)> decided;
  };

  // The window the dialogs belong to; set once it exists.
  void set_parent(GtkWindow* parent) { parent_ = parent; }
  void set_answer_watch(AnswerWatch watch) { watch_ = std::move(watch); }

  // The chosen file or folder, or none when cancelled.
  void open(const bridge::OpenDialog& options, PathDone done);
  // The chosen path (the user has confirmed replacing an existing file), or none when cancelled.
  void save(const bridge::SaveDialog& options, PathDone done);
  // True for OK or Yes; false for Cancel, No, or the dialog closed.
  void message(const bridge::MessageDialog& options, ChoiceDone done);

 private:
  GtkWindow* parent_ = nullptr;
  AnswerWatch watch_;
};

}  // namespace quillory::desktop
