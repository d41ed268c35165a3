// Reading the page's messages and writing the reply envelope.
#include "bridge.h"

#include <cmath>
#include <filesystem>

#include "app_config.h"

namespace quillory::bridge {
namespace {

// The arguments of one shell operation. Like command arguments, a payload that is not an object
// has no keys, and an absent key and null both mean "not given".
class ArgReader {
 public:
  // Neither argument is copied: the reader holds a view of the name and a pointer into the posted
  // message, so both must outlive it.
  ArgReader(std::string_view op, const Json* args) : op_(op), args_(args) {}

  // The typed readers fetch their argument through here, so a null pointer is their one sign for
  // "not given"; each then decides what that means: a default, an empty optional or an error.
  const Json* get(std::string_view key) const {
    if (args_ == nullptr || !args_->is_object()) return nullptr;
    auto it = args_->find(key);
    return it == args_->end() || it->is_null() ? nullptr : &*it;
  }

  AppError invalid(std::string_view key, const std::string& reason) const {
    return AppError::message("invalid args `" + std::string(key) + "` for operation `" + std::string(op_) +
                             "`: " + reason);
  }

  // Not given becomes an empty string, so callers cannot tell a missing key from ""; optional_text
  // keeps the two apart.
  Result<std::string> text(std::string_view key) const {
    const Json* v = get(key);
    if (v == nullptr) return std::string();
    if (!v->is_string()) return invalid(key, invalid_type(*v, "a string"));
    return v->get<std::string>();
  }

  Result<std::optional<std::string>> optional_text(std::string_view key) const {
    const Json* v = get(key);
    if (v == nullptr) return std::optional<std::string>();
    if (!v->is_string()) return invalid(key, invalid_type(*v, "a string"));
    return std::optional<std::string>(v->get<std::string>());
  }

  Result<bool> boolean(std::string_view key) const {
    const Json* v = get(key);
    if (v == nullptr) return false;
    if (!v->is_boolean()) return invalid(key, invalid_type(*v, "a boolean"));
    return v->get<bool>();
  }

  // One malformed entry refuses the whole list. A null entry is malformed too, since it is not an
  // object, while a filter without a name or extensions is kept with that field empty.
  Result<std::vector<FileFilter>> filters(std::string_view key) const {
    std::vector<FileFilter> out;
    const Json* v = get(key);
    if (v == nullptr) return out;
    if (!v->is_array()) return invalid(key, invalid_type(*v, "a sequence of filters"));
    for (const Json& f : *v) {
      if (!f.is_object()) return invalid(key, invalid_type(f, "a filter {name, extensions}"));
      FileFilter filter;
      auto name = f.find("name");
      if (name != f.end() && !name->is_null()) {
        if (!name->is_string()) return invalid(key, "filter name: " + invalid_type(*name, "a string"));
        filter.name = name->get<std::string>();
      }
      auto exts = f.find("extensions");
      if (exts != f.end() && !exts->is_null()) {
        if (!exts->is_array()) return invalid(key, "filter extensions: " + invalid_type(*exts, "a sequence"));
        for (const Json& e : *exts) {
          if (!e.is_string()) return invalid(key, "filter extensions: " + invalid_type(e, "a string"));
          filter.extensions.push_back(e.get<std::string>());
        }
      }
      out.push_back(std::move(filter));
    }
    return out;
  }

  // Only an argument that was not given gets the fallback; a value outside the table is still an
  // error, raised by optional_choice.
  template <class E, std::size_t N>
  Result<E> choice(std::string_view key, const std::pair<std::string_view, E> (&values)[N], E fallback,
                   std::string_view expected) const {
    QY_ASSIGN(std::optional<E> chosen, optional_choice(key, values, expected));
    return chosen.value_or(fallback);
  }

  template <class E, std::size_t N>
  Result<std::optional<E>> optional_choice(std::string_view key, const std::pair<std::string_view, E> (&values)[N],
                                           std::string_view expected) const {
    const Json* v = get(key);
    if (v == nullptr) return std::optional<E>();
    // Names must match exactly, so "Info" is refused where "info" is accepted. A value that is not
    // a string falls through to the same error as an unknown name.
    if (v->is_string()) {
      for (const auto& [name, value] : values) {
        if (v->get_ref<const std::string&>() == name) return std::optional<E>(value);
      }
    }
    return invalid(key, invalid_value(*v, expected));
  }

  // Unlike the other readers, this one has no default: a missing or null key is an error.
  Result<double> positive_number(std::string_view key) const {
    const Json* v = get(key);
    if (v == nullptr) {
      return AppError::message("operation " + std::string(op_) + " missing required key " + std::string(key));
    }
    if (!v->is_number()) return invalid(key, invalid_type(*v, "a number"));
    const double d = v->get<double>();
    // Infinity would pass the sign test, and so would NaN because comparing it with 0 is false,
    // hence the separate test for finiteness. 0 and -1.5 are refused, 0.5 passes, and there is no
    // upper limit.
    if (!std::isfinite(d) || d <= 0) return invalid(key, invalid_value(*v, "a positive number"));
    return d;
  }

 private:
  std::string_view op_;
  const Json* args_;
};

Result<Request> read_dialog_open(const ArgReader& a) {
  OpenDialog d;
  QY_ASSIGN(d.title, a.text("title"));
  QY_ASSIGN(d.filters, a.filters("filters"));
  QY_ASSIGN(d.default_path, a.optional_text("defaultPath"));
  QY_ASSIGN(d.directory, a.boolean("directory"));
  return Request(std::move(d));
}

Result<Request> read_dialog_save(const ArgReader& a) {
  SaveDialog d;
  QY_ASSIGN(d.title, a.text("title"));
  QY_ASSIGN(d.filters, a.filters("filters"));
  QY_ASSIGN(d.default_path, a.optional_text("defaultPath"));
  return Request(std::move(d));
}

// These strings and those in kButtons are the values the page sends. The error texts in
// read_message repeat them by hand and have to change together with the tables.
constexpr std::pair<std::string_view, MessageKind> kKinds[] = {
    {"info", MessageKind::Info}, {"warning", MessageKind::Warning}, {"error", MessageKind::Error}};
constexpr std::pair<std::string_view, MessageButtons> kButtons[] = {
    {"ok", MessageButtons::Ok}, {"ok_cancel", MessageButtons::OkCancel}, {"yes_no", MessageButtons::YesNo}};

Result<Request> read_message(const ArgReader& a) {
  MessageDialog d;
  QY_ASSIGN(d.title, a.text("title"));
  QY_ASSIGN(d.message, a.text("message"));
  QY_ASSIGN(d.kind, a.choice("kind", kKinds, MessageKind::Info, "one of `info`, `warning`, `error`"));
  QY_ASSIGN(d.buttons, a.choice("buttons", kButtons, MessageButtons::Ok, "one of `ok`, `ok_cancel`, `yes_no`"));
  return Request(std::move(d));
}

Result<Request> read_set_zoom(const ArgReader& a) {
  SetZoom z;
  QY_ASSIGN(z.factor, a.positive_number("factor"));
  return Request(z);
}

constexpr std::pair<std::string_view, PageOrientation> kOrientations[] = {
    {"portrait", PageOrientation::Portrait}, {"landscape", PageOrientation::Landscape}};

// Uses optional_choice and not choice, so a request without an orientation stays distinct from one
// that asks for portrait.
Result<Request> read_print(const ArgReader& a) {
  Print p;
  QY_ASSIGN(p.orientation, a.optional_choice("orientation", kOrientations, "one of `portrait`, `landscape`"));
  return Request(p);
}

struct Operation {
  std::string_view name;
  Result<Request> (*read)(const ArgReader&);
};

// read_request searches this table, so an operation without a row here is answered as not found
// even if a reader for it exists.
constexpr Operation kOperations[] = {
    {"dialog_open", read_dialog_open},
    {"dialog_save", read_dialog_save},
    {"message", read_message},
    {"set_zoom", read_set_zoom},
    {"print", read_print},
};

AppError bad_message(const std::string& what) {
  return AppError::message("invalid message: " + what);
}

}  // namespace

// `cmd` is looked up before `op`, so a message with both is a command call. A command's name and
// arguments are passed on as they are, whereas an operation must be in kOperations and has its
// arguments read here.
Result<Request> read_request(const Json& message) {
  if (!message.is_object()) return bad_message(invalid_type(message, "an object with `cmd` or `op`"));
  auto args_it = message.find("args");
  const Json* args = args_it == message.end() ? nullptr : &*args_it;

  if (auto cmd = message.find("cmd"); cmd != message.end()) {
    if (!cmd->is_string()) return bad_message("`cmd`: " + invalid_type(*cmd, "a command name"));
    // An absent `args` becomes {}, but an explicit null is copied as null, so the call can carry a
    // payload that is not an object.
    return Request(CommandCall{cmd->get<std::string>(), args ? *args : Json::object()});
  }
  if (auto op = message.find("op"); op != message.end()) {
    if (!op->is_string()) return bad_message("`op`: " + invalid_type(*op, "an operation name"));
    const std::string& name = op->get_ref<const std::string&>();
    for (const Operation& o : kOperations) {
      if (o.name == name) return o.read(ArgReader(o.name, args));
    }
    return AppError::message("operation " + name + " not found");
  }
  return bad_message("expected an object with `cmd` or `op`");
}

// The text is inserted without quoting or checking, so it must already be one complete JSON value:
// 12 gives {"ok":true,"value":12}, while an empty text would give broken JSON. The same holds for
// error_reply.
std::string ok_reply(std::string_view value_json) {
  return "{\"ok\":true,\"value\":" + std::string(value_json) + "}";
}

std::string error_reply(std::string_view error_json) {
  return "{\"ok\":false,\"error\":" + std::string(error_json) + "}";
}

std::string reply_for(const Reply& reply) {
  return reply.kind == Reply::Kind::Ok ? ok_reply(reply.json) : error_reply(reply.json);
}

// The scheme is the text before the first colon, lowered first because URL schemes ignore case:
// "ABOUT:blank" passes, an https address does not, and a relative "index.html" has no colon and is
// refused.
bool may_navigate_to(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme == app_config::kScheme || scheme == "about";
}

// Each ASCII letter becomes a set of its two cases and digits are copied, so "mp4" gives
// "*.[mM][pP]4". Letters outside ASCII are copied too and match only in the case given.
std::string extension_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      const char l = lower ? c : static_cast<char>(c - 'A' + 'a');
      const char u = upper ? c : static_cast<char>(c - 'a' + 'A');
      pattern += '[';
      pattern += l;
      pattern += u;
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // Wildcard characters in an extension stand for themselves.
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

DialogStart dialog_start(const std::optional<std::string>& default_path) {
  namespace fs = std::filesystem;
  DialogStart start;
  if (!default_path || default_path->empty()) return start;
  const fs::path path(*default_path);
  std::error_code ec;
  // With an error_code, a missing or unreadable path answers false instead of throwing; it is then
  // split below as if it named a file.
  if (fs::is_directory(path, ec)) {
    start.folder = path.string();
    return start;
  }
  // "/films/summer.db" gives "/films" and "summer.db"; a bare "summer.db" gives only the name; a
  // missing "/films/new/" gives only the folder "/films/new", because nothing follows its last
  // slash.
  if (path.has_parent_path()) start.folder = path.parent_path().string();
  if (path.has_filename()) start.file_name = path.filename().string();
  return start;
}

}  // namespace quillory::bridge
