#pragma once
// A minimal PNG writer: 8-bit RGB, no interlace, each row unfiltered, one zlib stream.
#include <cstdint>
#include <string>
#include <vector>

namespace norvo::pbip {

struct RgbImage {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint8_t> pixels;  // width × height × 3, rows top to bottom

  RgbImage(unsigned w, unsigned h, uint32_t fill);
  // Fills the rectangle [x0, x1) × [y0, y1), clipped to the image, with 0xRRGGBB.
  void fill_rect(int x0, int y0, int x1, int y1, uint32_t color);
  // Fills the disc of that centre and radius.
  void fill_disc(double cx, double cy, double r, uint32_t color);
};

// The PNG file of an image.
std::string encode_png(const RgbImage& image);

}  // namespace norvo::pbip
