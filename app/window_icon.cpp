// Draws the window icon from a few shapes, sampled 4 by 4 per pixel for smooth edges.
#include "window_icon.h"

#include <algorithm>
#include <cmath>

namespace quillory::desktop {
namespace {

// Colours each pixel from two yes-or-no tests on points in icon coordinates. A sample must first
// lie in the square, and only then is it tested against the letter. The two counts per pixel
// become a white share and an alpha value.
bool in_rounded_square(double x, double y) {
  constexpr double kMargin = 1.0, kRadius = 7.0, kFar = kIconSize - kMargin;
  if (x < kMargin || y < kMargin || x > kFar || y > kFar) return false;
  // Clamping to 8..24 finds the nearest corner centre: (2, 2) maps to (8, 8), 8.5 away and so
  // outside, while (16, 1) maps to (16, 8), exactly 7 away and inside.
  const double cx = std::clamp(x, kMargin + kRadius, kFar - kRadius);
  const double cy = std::clamp(y, kMargin + kRadius, kFar - kRadius);
  return std::hypot(x - cx, y - cy) <= kRadius;
}

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  // Limiting t to 0..1 rounds the stroke's ends. The endpoints must differ, since their squared
  // distance is the divisor.
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool in_letter(double x, double y) {
  const double ring = std::abs(std::hypot(x - 15.5, y - 15.0) - 7.5);
  return ring <= 1.6 || distance_to_segment(x, y, 18.5, 18.5, 24.0, 24.5) <= 1.6;
}

}  // namespace

IconPixels window_icon_pixels() {
  constexpr int kSamples = 4;
  constexpr unsigned char kViolet[3] = {0x7C, 0x3A, 0xED};
  IconPixels px{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      int square = 0, letter = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double fx = x + (sx + 0.5) / kSamples, fy = y + (sy + 0.5) / kSamples;
          if (!in_rounded_square(fx, fy)) continue;
          ++square;
          if (in_letter(fx, fy)) ++letter;
        }
      }
      // Dividing by the covered samples, not all 16, keeps edge colours undimmed; partial coverage
      // goes into alpha alone.
      const double white = square == 0 ? 0.0 : static_cast<double>(letter) / square;
      unsigned char* p = &px[static_cast<std::size_t>((y * kIconSize + x) * 4)];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::lround(kViolet[c] + (255 - kViolet[c]) * white));
      p[3] = static_cast<unsigned char>(square * 255 / (kSamples * kSamples));
    }
  }
  return px;
}

}  // namespace quillory::desktop
