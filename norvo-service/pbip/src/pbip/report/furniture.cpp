/*
 * Builds the visuals that frame a report page and show no model data: filled boxes, text boxes,
 * images and the page navigator. Each builder assembles the formatting of the content and of the
 * surrounding container as JSON, has furniture_visual join the two, and returns the result with
 * its position and size. The containers start with background, border, shadow, title and header
 * hidden, and a builder then replaces or adds only what it needs.
 */
#include "norvo/pbip/report/furniture.hpp"

#include "norvo/pbip/report/literals.hpp"

namespace norvo::pbip {

using nlohmann::json;

namespace {

// The objects format the inside of the visual and the container objects the frame around it, so a
// setting put in the wrong argument lands on the wrong level.
json furniture_visual(std::string_view type, json objects, json container) {
  return json{{"drillFilterOtherVisuals", true},
              {"objects", std::move(objects)},
              {"visualContainerObjects", std::move(container)},
              {"visualType", std::string(type)}};
}

json zero_padding() {
  const json zero = pbi_number_literal(0);
  return pbi_entry_list(json{{"top", zero}, {"bottom", zero}, {"left", zero}, {"right", zero}});
}

json text_objects(json paragraphs) {
  return json{{"general", pbi_entry_list(json{{"paragraphs", std::move(paragraphs)}})}};
}

// Names the state an entry applies to, such as default, selected or hover in the navigator.
json selector_id(std::string_view id) { return json{{"id", std::string(id)}}; }

}  // namespace

// The box is a text box with one empty text run, and its colour comes from the container
// background alone.
RawVisual pbip_filled_box(double x, double y, double width, double height, std::string_view fill) {
  json paragraphs = json::array({json{{"textRuns", json::array({json{{"value", ""}}})}}});
  json container = pbi_hidden_container_objects();
  // This replaces the hidden background entry set one line above, so it must come after it.
  // Transparency 0 makes the fill opaque.
  container["background"] = pbi_entry_list(json{
      {"show", pbi_bool_literal(true)}, {"color", pbi_solid_color(fill)}, {"transparency", pbi_number_literal(0)}});
  return {furniture_visual("textbox", text_objects(std::move(paragraphs)), std::move(container)), x, y, width, height};
}

// Each paragraph becomes one entry with its own list of runs, so every run keeps its own size,
// colour and font. The strings are moved out of the paragraphs, which the function owns because it
// takes them by value.
RawVisual pbip_text_box(double x, double y, double width, double height, std::vector<TextParagraph> paragraphs) {
  json list = json::array();
  for (TextParagraph& paragraph : paragraphs) {
    json runs = json::array();
    for (TextRun& run : paragraph) {
      // The style takes plain values such as a size with pt appended, unlike the container
      // settings, which need literal expressions.
      json style{{"fontSize", pbi_number_text(run.font_size) + "pt"},
                 {"color", std::move(run.color)},
                 {"fontFamily", std::move(run.font_family)}};
      if (run.bold) style["fontWeight"] = "bold";
      runs.push_back(json{{"value", std::move(run.text)}, {"textStyle", std::move(style)}});
    }
    list.push_back(json{{"textRuns", std::move(runs)}});
  }
  json container = pbi_hidden_container_objects();
  // Zero padding lets the text start exactly at the given x and y.
  container["padding"] = zero_padding();
  return {furniture_visual("textbox", text_objects(std::move(list)), std::move(container)), x, y, width, height};
}

// The item name refers to an image among the registered resources of the report, so the image must
// be registered there under the same name. Fit scales it into the box with its proportions kept.
RawVisual pbip_image_visual(double x, double y, double width, double height, std::string_view item_name) {
  json url{{"expr", json{{"ResourcePackageItem", json{{"PackageName", "RegisteredResources"},
                                                      {"PackageType", 1},
                                                      {"ItemName", std::string(item_name)}}}}}};
  json objects{{"general", pbi_entry_list(json{{"imageUrl", std::move(url)}})},
               {"imageScaling", pbi_entry_list(json{{"imageScalingType", pbi_text_literal("Fit")}})}};
  return {furniture_visual("image", std::move(objects), pbi_hidden_container_objects()), x, y, width, height};
}

// Position and size are fixed: the navigator covers x 8 to 208, which leaves it clear of page
// content that starts at x 240.
RawVisual pbip_page_navigator() {
  const json zero = pbi_number_literal(0);
  json layout = pbi_entry_list(json{{"orientation", pbi_number_literal(1)}, {"cellPadding", pbi_number_literal(4)}});
  json fill = json::array({
      pbi_entry(
          json{{"show", pbi_bool_literal(true)}, {"fillColor", pbi_solid_color("#161821")}, {"transparency", zero}},
          selector_id("default")),
      pbi_entry(json{{"fillColor", pbi_solid_color("#2A1A22")}, {"transparency", zero}}, selector_id("selected")),
      pbi_entry(json{{"fillColor", pbi_solid_color("#1F2230")}, {"transparency", zero}}, selector_id("hover")),
  });
  // The selected entry sets only colour and weight; size, font and alignment are given in the
  // default entry alone.
  json text = json::array({
      pbi_entry(json{{"fontColor", pbi_solid_color("#D4D7E0")},
                     {"fontSize", pbi_number_literal(10)},
                     {"fontFamily", pbi_text_literal("Segoe UI")},
                     {"horizontalAlignment", pbi_text_literal("left")}},
                selector_id("default")),
      pbi_entry(json{{"fontColor", pbi_solid_color("#FFFFFF")}, {"bold", pbi_bool_literal(true)}},
                selector_id("selected")),
  });
  // The outline is switched off by default and on for the selected page, so the red line marks
  // only the current one.
  json outline = json::array({
      pbi_entry(json{{"show", pbi_bool_literal(false)}}, selector_id("default")),
      pbi_entry(json{{"show", pbi_bool_literal(true)},
                     {"lineColor", pbi_solid_color("#FF2B2B")},
                     {"weight", pbi_number_literal(3)}},
                selector_id("selected")),
  });
  json objects{{"layout", std::move(layout)},
               {"fill", std::move(fill)},
               {"text", std::move(text)},
               {"outline", std::move(outline)}};
  json container = pbi_hidden_container_objects();
  container["padding"] = zero_padding();
  return {furniture_visual("pageNavigator", std::move(objects), std::move(container)), 8, 102, 200, 468};
}

}  // namespace norvo::pbip
