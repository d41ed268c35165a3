// The main window, its web view and the three ways the page meets the program: file requests on the
// application's scheme, messages to the "quillory" handler, and navigation decisions.
#include "main_window.h"

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app_config.h"
#include "bridge.h"
#include "embedded_files.h"
#include "gtk_shim.h"
#include "window_icon.h"

namespace quillory::desktop {

// Answers one page call exactly once. Held by shared pointer so a dialog's callback can answer after
// the signal handler has returned; a call that is dropped without an answer still settles the page's
// Promise instead of leaving it pending forever.
class PageReply {
 public:
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)))) {}
  ~PageReply() {
    if (!answered_) webkit_script_message_reply_return_error_message(reply_, "the call was dropped by the shell");
    webkit_script_message_reply_unref(reply_);
  }
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  // `envelope` is the compact JSON text of the bridge's reply envelope. It goes to the page as a
  // string, which the page parses: a string crosses to the web process in one copy, where a value
  // parsed here would be rebuilt there object by object.
  void send(const std::string& envelope) {
    if (answered_) return;
    answered_ = true;
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), envelope.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  bool answered_ = false;
};

namespace {

std::string json_string(const std::string& text) {
  JsonWriter w;
  w.string(text);
  return w.take();
}

std::string path_value(const std::optional<std::string>& path) { return path ? json_string(*path) : "null"; }

void free_string(gpointer data) { delete static_cast<std::string*>(data); }

// How long a close request waits for the page to settle its writes. Held edits go out in one
// command each on this thread, so a healthy page needs milliseconds; the limit is for a page that
// hangs, which must not keep the window open.
constexpr guint kCloseWaitMs = 5000;

// Runs in the page as the body of an async function. A page without the hook (the placeholder,
// or one still loading) has nothing to settle; a page whose hook answers false keeps the window.
constexpr const char* kBeforeCloseScript =
    "const beforeClose = window.quilloryBeforeClose;\n"
    "return typeof beforeClose === 'function' ? await beforeClose() : true;";

// The web view's storage (local storage with the interface's theme and language) sits beside
// settings.json; its caches go to the user's cache folder.
GObjectPtr<WebKitWebContext> make_web_context(const Core& core) {
  auto data_dir = core.app().data_dir();
  if (!data_dir) return shim::new_web_context({}, {});
  const std::filesystem::path cache_dir = std::filesystem::path(g_get_user_cache_dir()) / app_config::kIdentifier;
  return shim::new_web_context((*data_dir / "webview").string(), cache_dir.string());
}

void set_default_icon() {
  static const IconPixels pixels = window_icon_pixels();
  GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize,
                                                      kIconSize * 4, nullptr, nullptr));
  shim::set_default_icon(icon.get());
}

// A print call of the page, from the request until window.print() has returned.
struct PrintCall {
  MainWindow* window;
  std::shared_ptr<PageReply> answer;
};

}  // namespace

MainWindow::MainWindow(Core& core, Dialogs& dialogs)
    : core_(core), dialogs_(dialogs), context_(make_web_context(core)), content_(webkit_user_content_manager_new()) {
  webkit_web_context_register_uri_scheme(context_.get(), app_config::kScheme, &MainWindow::serve_file, this, nullptr);
  // Secure, so the page is a secure context; CORS-enabled, so its module scripts (loaded with
  // crossorigin) are accepted from the scheme. Not local: the page cannot reach file: URLs.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, app_config::kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_config::kScheme);

  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), bridge::kHandlerName, nullptr);
  g_signal_connect(content_.get(), shim::message_with_reply_signal(bridge::kHandlerName).c_str(),
                   G_CALLBACK(&MainWindow::on_page_message), this);

  view_ = shim::new_web_view(context_.get(), content_.get());
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // The served files carry no charset; they are UTF-8 (WebKit would otherwise assume Latin-1).
  webkit_settings_set_default_charset(settings, "utf-8");
  // Drawn without composited layers, so no OpenGL at all: a first start does not wait for shaders
  // to compile, and the processes hold no GL driver. Chosen from bench/desktop/ (figures in
  // bench/README.md): with WebKit's default the window started far slower and held far more memory
  // than a minimal WebKitGTK program; without layers it is within the goal on both, and a 5,000-row
  // table still scrolls smoothly. The interface needs no layers (no WebGL, video or 3-D transforms).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  // WebKitGTK binds no zoom keys of its own, so the interface's zoom keys reach the page unchanged.
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);

  set_default_icon();
  window_ = shim::new_toplevel_window();
  gtk_window_set_role(window_, app_config::kWindowLabel);
  gtk_window_set_title(window_, app_config::kWindowTitle);
  gtk_window_set_default_size(window_, app_config::kWindowWidth, app_config::kWindowHeight);
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_decorated(window_, TRUE);
  shim::set_window_child(window_, GTK_WIDGET(view_));
  shim::connect_close_requested(window_, G_CALLBACK(&MainWindow::on_close_requested), this);
  shim::connect_window_closed(window_, G_CALLBACK(&MainWindow::on_closed), this);
  dialogs_.set_parent(window_);
  print_dialog_.attach(view_, window_);
  input_guard_ = std::make_unique<InputGuard>(window_, view_, content_.get());
  dialogs_.set_answer_watch({[this] { input_guard_->dialog_deciding(); },
                             [this](bool gone) { input_guard_->dialog_decided(gone); }});

  webkit_web_view_load_uri(view_, app_config::kStartUrl);
  shim::show_window(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void MainWindow::serve_file(WebKitURISchemeRequest* request, gpointer) {
  const std::string_view path = embedded::url_path(webkit_uri_scheme_request_get_uri(request));
  Result<embedded::Asset> asset = embedded::serve_path(embedded::app_files(), path);
  if (!asset) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().text().c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  auto* bytes = new std::string(std::move(asset->bytes));
  const auto size = static_cast<gint64>(bytes->size());
  GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(), free_string, bytes);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
  g_bytes_unref(data);
  shim::finish_scheme_request(request, stream.get(), size, asset->content_type.c_str());
}

gboolean MainWindow::on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                     gpointer self_ptr) {
  auto& self = *static_cast<MainWindow*>(self_ptr);
  auto answer = std::make_shared<PageReply>(reply, jsc_value_get_context(message));
  self.input_guard_->page_spoke();
  try {
    GCharPtr text(jsc_value_to_json(message, 0));
    Json parsed = text ? Json::parse(text.get(), nullptr, false) : Json();
    if (parsed.is_discarded()) parsed = Json();

    Result<bridge::Request> request = bridge::read_request(parsed);
    if (!request) {
      answer->send(bridge::error_reply(request.error().to_json()));
      return TRUE;
    }
    std::visit(
        [&](auto& r) {
          using T = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<T, bridge::CommandCall>) {
            answer->send(bridge::reply_for(self.core_.invoke(r.name, r.args)));
          } else if constexpr (std::is_same_v<T, bridge::OpenDialog>) {
            self.dialogs_.open(r, [answer, &self](std::optional<std::string> path) {
              answer->send(bridge::ok_reply(path_value(path)));
              self.input_guard_->page_acts_on_answer();
            });
          } else if constexpr (std::is_same_v<T, bridge::SaveDialog>) {
            self.dialogs_.save(r, [answer, &self](std::optional<std::string> path) {
              answer->send(bridge::ok_reply(path_value(path)));
              self.input_guard_->page_acts_on_answer();
            });
          } else if constexpr (std::is_same_v<T, bridge::MessageDialog>) {
            // A question the page asks while the window waits to close (rows it could not save) is
            // the user's to answer: the wait's time limit stands still while it is open.
            const bool paused = self.pause_close_wait();
            self.dialogs_.message(r, [answer, paused, &self](bool yes) {
              if (paused) self.resume_close_wait();
              answer->send(bridge::ok_reply(yes ? "true" : "false"));
              self.input_guard_->page_acts_on_answer();
            });
          } else if constexpr (std::is_same_v<T, bridge::SetZoom>) {
            if (!self.closed_) webkit_web_view_set_zoom_level(self.view_, r.factor);
            answer->send(bridge::ok_reply("null"));
          } else {
            static_assert(std::is_same_v<T, bridge::Print>);
            self.print(r, answer);
          }
        },
        *request);
  } catch (const std::exception& e) {
    answer->send(bridge::error_reply(json_string(std::string("the shell failed: ") + e.what())));
  }
  return TRUE;
}

// The page's own window.print(), run from here so that it keeps the page waiting while the dialog is
// open (its print layout stays as it is) and fires beforeprint and afterprint; the call is answered
// once window.print() has returned: the dialog has closed and the job has been handed on.
void MainWindow::print(const bridge::Print& request, const std::shared_ptr<PageReply>& answer) {
  if (closed_) {
    answer->send(bridge::ok_reply("null"));
    return;
  }
  if (printing_) {
    answer->send(bridge::error_reply(json_string("a print is already under way")));
    return;
  }
  printing_ = true;
  print_dialog_.set_next_orientation(request.orientation);
  auto pending = std::make_unique<PrintCall>(PrintCall{this, answer});
  webkit_web_view_evaluate_javascript(view_, "window.print()", -1, nullptr, nullptr, nullptr,
                                      &MainWindow::on_printed, pending.release());
}

void MainWindow::on_printed(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PrintCall> call(static_cast<PrintCall*>(data));
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  call->window->printing_ = false;
  call->answer->send(error ? bridge::error_reply(json_string(std::string("printing failed: ") + error->message))
                           : bridge::ok_reply("null"));
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && bridge::may_navigate_to(uri)) return FALSE;  // WebKit's default: go ahead
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // There is exactly one window.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean MainWindow::on_close_requested(GtkWidget*, GdkEvent*, gpointer self_ptr) {
  auto& self = *static_cast<MainWindow*>(self_ptr);
  // A second request while the page settles changes nothing: the first wait has its own limit.
  if (self.closing_ || self.closed_) return TRUE;
  self.closing_ = true;
  self.close_wait_ = adopt(g_cancellable_new());
  self.close_timer_ = g_timeout_add(kCloseWaitMs, &MainWindow::on_close_wait_over, self_ptr);
  webkit_web_view_call_async_javascript_function(self.view_, kBeforeCloseScript, -1, nullptr, nullptr, nullptr,
                                                 self.close_wait_.get(), &MainWindow::on_page_ready_to_close, self_ptr);
  return TRUE;
}

void MainWindow::on_page_ready_to_close(GObject* view, GAsyncResult* result, gpointer self_ptr) {
  auto& self = *static_cast<MainWindow*>(self_ptr);
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  // Cancelled only once the window has gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  // The user chose to stay (the page asked about work it could not save): the window stays, and a
  // later close request starts anew.
  if (!error && value && jsc_value_is_boolean(value.get()) && !jsc_value_to_boolean(value.get())) {
    self.stay_open();
    return;
  }
  // A page whose settling failed has shown its own error; the window closes either way.
  self.close_now();
}

bool MainWindow::pause_close_wait() {
  if (!closing_ || close_timer_ == 0) return false;
  g_source_remove(std::exchange(close_timer_, 0));
  return true;
}

void MainWindow::resume_close_wait() {
  if (closing_ && !closed_ && close_timer_ == 0) close_timer_ = g_timeout_add(kCloseWaitMs, &MainWindow::on_close_wait_over, this);
}

void MainWindow::stay_open() {
  closing_ = false;
  if (close_timer_ != 0) g_source_remove(std::exchange(close_timer_, 0));
  close_wait_.reset();
}

gboolean MainWindow::on_close_wait_over(gpointer self_ptr) {
  auto& self = *static_cast<MainWindow*>(self_ptr);
  self.close_timer_ = 0;
  self.close_now();
  return G_SOURCE_REMOVE;
}

void MainWindow::close_now() {
  if (!closed_) shim::destroy_window(window_);
}

void MainWindow::on_closed(GtkWidget*, gpointer self_ptr) {
  auto& self = *static_cast<MainWindow*>(self_ptr);
  self.closed_ = true;
  self.print_dialog_.window_closed();
  self.input_guard_->window_closed();
  // However the window went, nothing waits for it any more.
  if (self.close_timer_ != 0) g_source_remove(std::exchange(self.close_timer_, 0));
  if (self.close_wait_) g_cancellable_cancel(self.close_wait_.get());
  self.dialogs_.set_parent(nullptr);
  shim::quit_main_loop();
}

}  // namespace quillory::desktop
