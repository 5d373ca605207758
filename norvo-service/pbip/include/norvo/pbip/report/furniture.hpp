#pragma once
// Page furniture: finished visuals that bind no data (coloured boxes, text, images, the page
// navigator), handed to the report writer as `RawVisual` entries.
#include <string>
#include <string_view>
#include <vector>

#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

// One piece of text with one style.
struct TextRun {
  std::string text;
  std::string color;  // "#RRGGBB"
  std::string font_family;
  double font_size = 10;  // points
  bool bold = false;
};

using TextParagraph = std::vector<TextRun>;

// A rectangle of one colour: an empty text box with a visible background.
RawVisual pbip_filled_box(double x, double y, double width, double height, std::string_view fill);
// Styled text, one object per paragraph and per run, in order.
RawVisual pbip_text_box(double x, double y, double width, double height, std::vector<TextParagraph> paragraphs);
// An image of the report's registered resources, fitted into its box.
RawVisual pbip_image_visual(double x, double y, double width, double height, std::string_view item_name);
// The vertical list of all report pages for the dark side panel, at (8, 102), 200 × 468.
RawVisual pbip_page_navigator();

}  // namespace norvo::pbip
