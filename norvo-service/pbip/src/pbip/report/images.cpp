/*
 * Draws the report's logo and module tiles in memory and returns them as PNG bytes, so no image
 * files are needed. Tiles come from a table that gives each module a size, a colour and four bar
 * heights, and the drawing derives all other measures from the size. The logo is drawn once and
 * kept, while a tile is drawn anew on each request.
 */
#include "norvo/pbip/report/images.hpp"

#include <array>

#include "pbip/report/png.hpp"

namespace norvo::pbip {

namespace {

struct SpriteDef {
  std::string_view module;
  unsigned width;
  unsigned height;
  uint32_t color;   // the tile's colour
  uint8_t bars[4];  // heights of the white glyph's four bars, in eighths of the tile
};

// The module names are lookup keys and must match the names callers ask for exactly.
constexpr std::array<SpriteDef, 15> kSprites{{
    {"project-overview", 160, 160, 0x1D4ED8, {3, 5, 4, 7}},
    {"schedule-explorer", 96, 100, 0x0EA5E9, {6, 4, 5, 3}},
    {"critical-path", 96, 100, 0xDC2626, {2, 4, 6, 7}},
    {"schedule-health", 96, 100, 0x15803D, {5, 7, 5, 3}},
    {"baseline-manager", 96, 100, 0x64748B, {4, 4, 6, 6}},
    {"scenario-manager", 96, 100, 0x8B5CF6, {3, 6, 3, 6}},
    {"calendar-simulator", 96, 100, 0x14B8A6, {7, 2, 7, 2}},
    {"delay-impact", 96, 100, 0xB45309, {2, 3, 5, 7}},
    {"monte-carlo", 96, 100, 0xE11D48, {2, 5, 7, 4}},
    {"schedule-risk", 96, 96, 0xF59E0B, {6, 5, 3, 2}},
    {"cost-risk", 96, 96, 0xB91C1C, {4, 6, 7, 5}},
    {"risk-register", 96, 96, 0x7C3AED, {5, 5, 5, 5}},
    {"progress-forecasting", 96, 96, 0x0F766E, {2, 4, 5, 7}},
    {"resource-optimization", 96, 100, 0x2563EB, {7, 5, 6, 4}},
    {"simulation-history", 96, 100, 0x475569, {3, 3, 6, 4}},
}};

const SpriteDef* find_sprite(std::string_view module) {
  for (const SpriteDef& s : kSprites) {
    if (s.module == module) return &s;
  }
  return nullptr;
}

// A rounded coloured tile on the side panel's dark colour with four white bars.
std::string draw_sprite(const SpriteDef& s) {
  const int w = static_cast<int>(s.width);
  const int h = static_cast<int>(s.height);
  RgbImage img(s.width, s.height, 0x161821);
  // All measures use whole-number division. A tile of 96 by 100 gets an inset of 8 and a corner
  // radius of 16.
  const int inset = w / 12;
  const int r = w / 6;
  // Two overlapping rectangles form a cross that leaves the four corners open, and a disc in each
  // corner then rounds them off.
  img.fill_rect(inset + r, inset, w - inset - r, h - inset, s.color);
  img.fill_rect(inset, inset + r, w - inset, h - inset - r, s.color);
  for (int cx : {inset + r, w - inset - r}) {
    for (int cy : {inset + r, h - inset - r}) img.fill_disc(cx, cy, r, s.color);
  }
  const int inner = w - 2 * inset;
  // The inner width is split into nine parts, so four bars alternate with five gaps. At width 96
  // the inner width is 80, each bar is 8 wide, and the bars start at x 16, 32, 48 and 64.
  const int bar_w = inner / 9;
  const int base = h - inset - inner / 6;
  for (int i = 0; i < 4; ++i) {
    const int x0 = inset + bar_w * (1 + 2 * i);
    // A height of 8 would span two thirds of the inner width. With inner width 80 that is 53, so a
    // bar of 6 is 53 * 6 / 8 = 39 high and runs from y 40 to the base at 79.
    const int top = base - (inner * 2 / 3) * s.bars[i] / 8;
    img.fill_rect(x0, top, x0 + bar_w, base, 0xFFFFFF);
  }
  return encode_png(img);
}

std::string draw_logo() {
  RgbImage img(1020, 260, 0x161821);
  // The mark: a red square with a white diagonal stroke.
  img.fill_rect(40, 40, 220, 220, 0xFF2B2B);
  // A slab 20 wide and 4 high moves one pixel right and down per step, which adds up to a diagonal
  // between the two uprights drawn next.
  for (int i = 0; i < 140; ++i) img.fill_rect(60 + i, 60 + i, 80 + i, 64 + i, 0xFFFFFF);
  img.fill_rect(60, 60, 80, 200, 0xFFFFFF);
  img.fill_rect(180, 60, 200, 200, 0xFFFFFF);
  // The word mark as blocks, and the tag line beneath it.
  for (int i = 0; i < 5; ++i) img.fill_rect(270 + i * 130, 70, 370 + i * 130, 160, 0xF7F9FD);
  img.fill_rect(270, 190, 880, 204, 0x8B90A0);
  return encode_png(img);
}

}  // namespace

const std::string& pbip_logo_png() {
  // The static is initialised on the first call, and the returned reference stays valid until the
  // program ends.
  static const std::string logo = draw_logo();
  return logo;
}

// An unknown module gives an empty result and not a default tile, so the caller has to handle that
// case.
std::optional<std::string> pbip_module_sprite(std::string_view module) {
  const SpriteDef* s = find_sprite(module);
  if (!s) return std::nullopt;
  return draw_sprite(*s);
}

}  // namespace norvo::pbip
