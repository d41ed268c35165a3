// What passes between the page and the desktop shell over the "quillory" script message handler,
// without GTK: reading what the page posted, and the reply envelope it receives.
//
// The page posts one object per call:
//   {cmd: "<command>", args: {...}}  a backend command, answered by Core::invoke
//   {op: "<operation>", args: {...}} a shell operation (dialog_open, dialog_save, message, set_zoom,
//                                    print)
// and its postMessage Promise resolves with an envelope:
//   {ok: true, value: <result>}  or  {ok: false, error: <error value>}
// The envelope exists because WebKitGTK can reject the Promise only with an Error built from a message
// text; the envelope carries the error value itself (a JSON string, or {code, message}), so the page's
// bridge rejects with exactly what the loopback front answers with status 400 or 404. The values of
// each operation are listed in app/README.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "error.h"
#include "json_text.h"
#include "lib.h"

namespace quillory::bridge {

inline constexpr const char* kHandlerName = "quillory";

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct CommandCall {
  std::string name;
  Json args;
};

struct OpenDialog {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;
  bool directory = false;  // choose a folder instead of a file
};

struct SaveDialog {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;
};

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct MessageDialog {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
};

struct SetZoom {
  double factor = 1.0;
};

enum class PageOrientation { Portrait, Landscape };

// Print the page through the system's print dialog, its page setup turned as the page asks (none:
// as the last print of this session left it).
struct Print {
  std::optional<PageOrientation> orientation;
};

using Request = std::variant<CommandCall, OpenDialog, SaveDialog, MessageDialog, SetZoom, Print>;

// One posted message read into a request. A message that names no known operation or carries
// arguments of the wrong type fails with the text the page's call is refused with.
Result<Request> read_request(const Json& message);

// The envelope texts (compact JSON) for a value or an error value given as JSON text.
std::string ok_reply(std::string_view value_json);
std::string error_reply(std::string_view error_json);
// A command's answer as an envelope: an unknown command, an argument error and a failed command all
// arrive as {ok:false, error} with the same error value the loopback front sends.
std::string reply_for(const Reply& reply);

// Whether the web view may navigate to `url`: only the application's own origin and about: pages
// (blank frames); everything else (web sites, local files, data: and blob: URLs) is refused.
bool may_navigate_to(std::string_view url);

// A file-name pattern matching `extension` in any letter case ("db" -> "*.[dD][bB]"), since GTK 3's
// filter patterns compare case-sensitively.
std::string extension_pattern(std::string_view extension);

// Where a file dialog starts for a default path: an existing folder opens as it is; otherwise the
// path's parent folder (if it names one) with the last component as the proposed file name.
struct DialogStart {
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
};
DialogStart dialog_start(const std::optional<std::string>& default_path);

}  // namespace quillory::bridge
