/*
 * Turns an in-memory RGB image into the bytes of a PNG file. Drawing goes through fill_rect, which
 * does the clipping for fill_disc and the constructor as well. encode_png then packs the rows into
 * one compressed stream and wraps header, data and end mark in chunks.
 */
#include "pbip/report/png.hpp"

#include <zlib.h>
#include <algorithm>

namespace norvo::pbip {

namespace {

// Most significant byte first, as PNG requires: 216 becomes 00 00 00 D8.
void put_u32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// The type must have four characters.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  put_u32(out, static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

// Widening w first keeps the product from wrapping in 32 bits.
RgbImage::RgbImage(unsigned w, unsigned h, uint32_t fill) : width(w), height(h), pixels(size_t{w} * h * 3) {
  fill_rect(0, 0, static_cast<int>(w), static_cast<int>(h), fill);
}

void RgbImage::fill_rect(int x0, int y0, int x1, int y1, uint32_t color) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, static_cast<int>(width));
  y1 = std::min(y1, static_cast<int>(height));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
      p[0] = static_cast<uint8_t>(color >> 16);
      p[1] = static_cast<uint8_t>(color >> 8);
      p[2] = static_cast<uint8_t>(color);
    }
  }
}

// Tests pixel centres, hence the 0.5: centre (1, 1) with radius 1 fills the four pixels around
// that point. It visits the whole image whatever the radius.
void RgbImage::fill_disc(double cx, double cy, double r, uint32_t color) {
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r)
        fill_rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 1, static_cast<int>(y) + 1, color);
    }
  }
}

std::string encode_png(const RgbImage& image) {
  std::string raw;
  const size_t row = size_t{image.width} * 3;
  raw.reserve((row + 1) * image.height);
  for (unsigned y = 0; y < image.height; ++y) {
    raw += '\0';  // filter type None
    raw.append(reinterpret_cast<const char*>(image.pixels.data() + row * y), row);
  }
  // packed_size goes in as the worst-case capacity and comes back as the real length, to which the
  // buffer is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);

  std::string header;
  put_u32(header, image.width);
  put_u32(header, image.height);
  header += static_cast<char>(8);  // bit depth
  header += static_cast<char>(2);  // colour type: RGB
  header += std::string(3, '\0');  // compression, filter, interlace

  std::string out("\x89PNG\r\n\x1a\n", 8);
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", std::string());
  return out;
}

}  // namespace norvo::pbip
