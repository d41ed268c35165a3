// The application's compiled identity and the one window it opens.
#pragma once

namespace quillory::app_config {

inline constexpr const char* kProductName = "Quillory";
inline constexpr const char* kVersion = "0.7.0";
inline constexpr const char* kDescription = "Costume and wardrobe continuity management for film and TV productions";
// Names the per-user data directory ($XDG_DATA_HOME/<identifier>) that holds settings.json.
inline constexpr const char* kIdentifier = "app.quillory.desktop";

// The main window.
inline constexpr const char* kWindowLabel = "main";
inline constexpr const char* kWindowTitle = "Costume Quillory";
inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;

// The application's own origin: the embedded interface files are served under it, and the window
// opens its start page.
inline constexpr const char* kScheme = "quillory";
inline constexpr const char* kStartUrl = "quillory://app/index.html";

}  // namespace quillory::app_config
