// The backend core's one entry: a command name and a JSON argument object in, JSON out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "context.h"

namespace quillory {

struct Reply {
  enum class Kind {
    Ok,              // `json` is the result
    Error,           // `json` is the AppError's JSON form or the argument error (a JSON string)
    UnknownCommand,  // not handled: `json` is the shell's rejection, a JSON string naming the command
  };
  Kind kind;
  std::string json;
};

// The application's backend state: the database slot and the application handle. Commands run one
// at a time; the transports serialise requests before they reach invoke().
class Core {
 public:
  explicit Core(AppHandle app) : app_(std::move(app)) {}
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  Reply invoke(std::string_view command, const Json& args);
  // Parses `args_json` first; text that is not JSON is refused as an argument error.
  Reply invoke_text(std::string_view command, std::string_view args_json);

  DbState& db() { return db_; }
  const AppHandle& app() const { return app_; }

 private:
  DbState db_;
  AppHandle app_;
};

// The names of all registered commands, in the order of the handler list.
const std::vector<std::string_view>& command_names();

}  // namespace quillory
