// The window icon: a 32 by 32 RGBA image drawn by the program itself, so no image file is read.
#pragma once

#include <array>

namespace quillory::desktop {

inline constexpr int kIconSize = 32;
using IconPixels = std::array<unsigned char, kIconSize * kIconSize * 4>;

// A violet rounded square with a white "Q", 8 bits per channel, rows top to bottom.
IconPixels window_icon_pixels();

}  // namespace quillory::desktop
