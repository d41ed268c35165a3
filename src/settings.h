// The per-user settings file settings.json: where it lives, its read and written forms, and the
// recent-project list updates that the project commands make.
#pragma once

#include <filesystem>
#include <string>

#include "error.h"
#include "models.h"

namespace quillory {

// What the shell tells the core about the application: where its per-user data lives.
class AppHandle {
 public:
  // $XDG_DATA_HOME (or ~/.local/share) joined with the application identifier.
  static AppHandle for_identifier(const std::string& identifier);
  static AppHandle with_data_dir(std::filesystem::path dir);

  // The data directory, or the reason it cannot be named.
  Result<std::filesystem::path> data_dir() const;

 private:
  std::filesystem::path dir_;
  std::string error_;
};

// "<description> (os error N)": how file-system failures are worded in messages.
std::string os_error_text(int err);
std::string os_error_text(const std::error_code& ec);

namespace settings {

Result<std::filesystem::path> settings_path(const AppHandle& app);
Result<AppSettings> load(const AppHandle& app);
Status save(const AppHandle& app, const AppSettings& s);
// The pretty-printed written form.
std::string to_file_text(const AppSettings& s);
Result<AppSettings> parse_file_text(const std::string& text);

Status track_project(const AppHandle& app, const std::string& path, const std::string& title);
Status rename_project(const AppHandle& app, const std::string& old_path, const std::string& new_path,
                      const std::string& title);

constexpr std::size_t kMaxRecentProjects = 10;
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 2.0;

}  // namespace settings
}  // namespace quillory
