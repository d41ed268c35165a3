// Brotli compression at the highest quality, as one call per file.
#include "brotli_compress.h"

#include <brotli/encode.h>

#include <cstdint>

namespace quillory::embedded {

std::optional<std::string> compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  // BrotliEncoderMaxCompressedSize answers 0 when the input is too large to bound.
  if (out.empty()) out.resize(bytes.size() + 1024);
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(out_size);
  return out;
}

}  // namespace quillory::embedded
