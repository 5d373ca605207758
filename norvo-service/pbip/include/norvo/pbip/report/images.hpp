#pragma once
// The report's images: the logo and one icon per module, 8-bit RGB PNG files drawn by the program
// (the same bytes on every call).
#include <optional>
#include <string>
#include <string_view>

namespace norvo::pbip {

inline constexpr const char* kLogoFile = "norvo-logo.png";

// The logo, 1020 × 260.
const std::string& pbip_logo_png();

// The icon of a module id (exact match), or none for an id without one. "project-overview" is
// 160 × 160; the others 96 × 100 or 96 × 96.
std::optional<std::string> pbip_module_sprite(std::string_view module);

}  // namespace norvo::pbip
