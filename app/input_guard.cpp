// Keys and clicks into the web view in the order the user made them.
#include "input_guard.h"

#include <algorithm>
#include <string>
#include <utility>

namespace quillory::desktop {
namespace {

// The script world in which the page acknowledges its input: isolated from the interface's own.
constexpr const char* kWorld = "quillory-input";
constexpr const char* kKeyHandler = "quilloryKey";
constexpr const char* kButtonHandler = "quilloryButton";

// Listeners on the window, capturing, added before any script of the page runs: every key and
// pointer press or release that reaches the document passes them first.
constexpr const char* kAcknowledgeScript = R"JS((() => {
  const handlers = window.webkit.messageHandlers;
  const acknowledge = (name) => () => handlers[name].postMessage(0);
  const options = { capture: true, passive: true };
  for (const type of ["keydown", "keyup"]) window.addEventListener(type, acknowledge("quilloryKey"), options);
  for (const type of ["pointerdown", "pointerup"]) window.addEventListener(type, acknowledge("quilloryButton"), options);
})();)JS";

// A page busier than this is hung; what is held then goes on to WebKit's own queues.
constexpr guint kLongestWaitMs = 10000;

// Comes back once the page has drawn a frame and run what was queued behind it: the screen it
// shows then is the one the user sees.
constexpr const char* kFrameScript =
    "await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));";

// Frames in a row, drawn without a message from the page, after which it is done with an answer.
// Its follow-up calls come one after another (each sent as soon as the one before is answered), so
// a frame between them is not enough; two are.
constexpr int kQuietFrames = 2;

// GTK's own dispatch, as the hook it replaced.
void gtk_dispatch(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

void free_event(void* event) { gdk_event_free(static_cast<GdkEvent*>(event)); }

bool is_multi_press(const GdkEvent* event) {
  return event != nullptr && (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS);
}

}  // namespace

InputGuard::InputGuard(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content)
    : window_(window),
      view_(view),
      order_([](const HeldInput& input) { gtk_main_do_event(static_cast<GdkEvent*>(input.native.get())); },
             [](HeldInput input) {
               input.native = std::shared_ptr<void>(gdk_event_copy(static_cast<GdkEvent*>(input.native.get())),
                                                    free_event);
               return input;
             }),
      cancel_(g_cancellable_new()) {
  g_signal_connect(content, (std::string("script-message-received::") + kKeyHandler).c_str(),
                   G_CALLBACK(&InputGuard::on_key_seen), this);
  g_signal_connect(content, (std::string("script-message-received::") + kButtonHandler).c_str(),
                   G_CALLBACK(&InputGuard::on_button_seen), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kKeyHandler, kWorld);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kButtonHandler, kWorld);
  WebKitUserScript* script =
      webkit_user_script_new_for_world(kAcknowledgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(view, "load-changed", G_CALLBACK(&InputGuard::on_load_changed), this);
  gdk_event_handler_set(&InputGuard::on_event, this, nullptr);
}

InputGuard::~InputGuard() {
  gdk_event_handler_set(&gtk_dispatch, nullptr, nullptr);
  g_cancellable_cancel(cancel_.get());
  if (wait_timer_ != 0) g_source_remove(wait_timer_);
}

void InputGuard::window_closed() {
  if (dialog_deciding_) dialog_decided(false);
  active_ = false;
  stop_acting();
  order_.settle();
  keep_waiting();
}

void InputGuard::dialog_decided(bool gone) {
  dialog_deciding_ = false;
  auto keys = std::exchange(dialog_keys_, {});
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window_));
  std::vector<guint16> pressed;
  for (const auto& key : keys) {
    GdkEventKey& event = key->key;
    if (!gone || !active_ || own == nullptr) {
      gtk_main_do_event(key.get());
      continue;
    }
    // The release of the key that answered the dialog (its press went to the dialog) means nothing
    // to the window.
    const bool press = event.type == GDK_KEY_PRESS;
    if (press) pressed.push_back(event.hardware_keycode);
    if (!press && std::find(pressed.begin(), pressed.end(), event.hardware_keycode) == pressed.end()) continue;
    if (event.window != own) {
      g_object_unref(event.window);
      event.window = GDK_WINDOW(g_object_ref(own));
    }
    on_event(key.get(), this);
  }
}

void InputGuard::page_acts_on_answer() {
  if (!active_) return;
  order_.pause();
  spoke_ = false;
  quiet_frames_ = 0;
  acting_ = true;
  if (!asking_frame_) ask_for_frame();
}

void InputGuard::ask_for_frame() {
  asking_frame_ = true;
  webkit_web_view_call_async_javascript_function(view_, kFrameScript, -1, nullptr, kWorld, nullptr, cancel_.get(),
                                                 &InputGuard::on_page_drawn, this);
}

void InputGuard::on_page_drawn(GObject* view, GAsyncResult* result, gpointer self_ptr) {
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto& self = *static_cast<InputGuard*>(self_ptr);
  self.asking_frame_ = false;
  if (!self.acting_) return;
  // A page that failed the round trip (it is being replaced) is done in any case.
  if (!error && std::exchange(self.spoke_, false)) {
    self.quiet_frames_ = 0;
  } else if (error || ++self.quiet_frames_ >= kQuietFrames) {
    self.stop_acting();
    self.keep_waiting();
    return;
  }
  self.ask_for_frame();
}

void InputGuard::stop_acting() {
  if (!std::exchange(acting_, false)) return;
  order_.resume();
}

bool InputGuard::classify(GdkEvent* event, HeldInput& input) const {
  if (!active_ || event->any.window == nullptr) return false;
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window_));
  if (own == nullptr || gdk_window_get_toplevel(event->any.window) != own) return false;
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      input.kind = InputKind::Key;
      break;
    case GDK_BUTTON_PRESS: {
      input.kind = InputKind::Button;
      input.press = PressKind::Plain;
      // WebKit drops a press whose double press waits right behind it; so is it not counted.
      GdkEvent* next = gdk_event_peek();
      input.acknowledged = !is_multi_press(next);
      if (next != nullptr) gdk_event_free(next);
      break;
    }
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      input.kind = InputKind::Button;
      input.press = PressKind::Multi;
      break;
    case GDK_BUTTON_RELEASE:
      input.kind = InputKind::Button;
      break;
    case GDK_DELETE:
      // The page settles its held edits when asked to close; the keys typed before must be in them.
      input.kind = InputKind::Close;
      input.acknowledged = false;
      break;
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
      input.kind = InputKind::Pointer;
      input.acknowledged = false;
      break;
    default:
      return false;
  }
  // While a modal dialog holds the grab, GTK drops the window's events: the page never sees them.
  GtkWidget* grab = gtk_grab_get_current();
  if (grab != nullptr && gtk_widget_get_toplevel(grab) != GTK_WIDGET(window_)) input.acknowledged = false;
  input.native = std::shared_ptr<void>(event, [](void*) {});
  return true;
}

void InputGuard::on_event(GdkEvent* event, gpointer self_ptr) {
  auto& self = *static_cast<InputGuard*>(self_ptr);
  if (self.dialog_deciding_) {
    if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
      self.dialog_keys_.emplace_back(gdk_event_copy(event), gdk_event_free);
      return;
    }
    // A window opening meanwhile (not a popup or tooltip) is the dialog's question or error, and
    // the keys typed meanwhile are for it.
    if (event->type == GDK_MAP && event->any.window != nullptr &&
        gdk_window_get_window_type(event->any.window) == GDK_WINDOW_TOPLEVEL &&
        event->any.window != gtk_widget_get_window(GTK_WIDGET(self.window_))) {
      self.dialog_decided(false);
    }
  }
  HeldInput input;
  if (!self.classify(event, input)) {
    gtk_main_do_event(event);
    return;
  }
  self.order_.arrive(std::move(input));
  self.keep_waiting();
}

void InputGuard::on_key_seen(WebKitUserContentManager*, gpointer, gpointer self_ptr) {
  auto& self = *static_cast<InputGuard*>(self_ptr);
  self.order_.acknowledged(InputKind::Key);
  self.keep_waiting();
}

void InputGuard::on_button_seen(WebKitUserContentManager*, gpointer, gpointer self_ptr) {
  auto& self = *static_cast<InputGuard*>(self_ptr);
  self.order_.acknowledged(InputKind::Button);
  self.keep_waiting();
}

void InputGuard::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
  // A new page acknowledges nothing of what the old one was sent.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& self = *static_cast<InputGuard*>(self_ptr);
  self.stop_acting();
  self.order_.settle();
  self.keep_waiting();
}

void InputGuard::keep_waiting() {
  if (!order_.holding()) {
    if (wait_timer_ != 0) g_source_remove(std::exchange(wait_timer_, 0));
    return;
  }
  if (wait_timer_ == 0) wait_timer_ = g_timeout_add(kLongestWaitMs, &InputGuard::on_wait_over, this);
  if (!asking_) {
    asking_ = true;
    webkit_web_view_evaluate_javascript(view_, "0", -1, kWorld, nullptr, cancel_.get(), &InputGuard::on_page_answered,
                                        this);
  }
}

void InputGuard::on_page_answered(GObject* view, GAsyncResult* result, gpointer self_ptr) {
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  // Cancelled only when the guard is gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto& self = *static_cast<InputGuard*>(self_ptr);
  self.asking_ = false;
  self.order_.page_answered();
  self.keep_waiting();
}

gboolean InputGuard::on_wait_over(gpointer self_ptr) {
  auto& self = *static_cast<InputGuard*>(self_ptr);
  self.wait_timer_ = 0;
  self.stop_acting();
  self.order_.settle();
  self.keep_waiting();
  return G_SOURCE_REMOVE;
}

}  // namespace quillory::desktop
