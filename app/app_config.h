// The application's compiled identity.
#pragma once

namespace quillory::app_config {

inline constexpr const char* kProductName = "Quillory";
inline constexpr const char* kVersion = "0.7.0";
inline constexpr const char* kDescription = "Costume and wardrobe continuity management for film and TV productions";
// Names the per-user data directory ($XDG_DATA_HOME/<identifier>) that holds settings.json.
inline constexpr const char* kIdentifier = "app.quillory.desktop";

}  // namespace quillory::app_config
