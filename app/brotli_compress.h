// Brotli compression for the build's file embedder (and for tests that build their own tables);
// the programs themselves only decompress.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory::embedded {

// `bytes` compressed at the highest quality, or none if the encoder fails.
std::optional<std::string> compress(std::string_view bytes);

}  // namespace quillory::embedded
