#pragma once
// The program's entry in P6 Professional's Tools menu (Primavera.Config.xml), edited as text: the XML
// reader only finds elements and their byte ranges, and every byte outside the removed and inserted
// ranges stays as it was.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "norvo/xml/xml.hpp"

namespace norvo::p6 {

// The failure of a registration step.
struct RegistrationError {
  enum class Kind { NotWellFormed, UnsupportedEncoding, ValidationFailed, Io };
  Kind kind = Kind::Io;
  std::string detail;  // the reader's or the check's text, the encoding's name, or the system's error
  bool operator==(const RegistrationError&) const = default;
};

// The text shown to the user.
std::string fmt_registration_error(const RegistrationError& error);

template <class T>
using RegResult = std::variant<T, RegistrationError>;

struct ToolsMenuEntry {
  std::string tag;
  std::string menu_name;
  std::optional<std::string> module_id;
};

// The entries the program registers: one row.
const std::vector<ToolsMenuEntry>& tools_menu_entries();

enum class RegistrationTarget { Ppm, Eppm, Auto };
// "ppm" and "eppm" exactly; anything else is Auto.
RegistrationTarget registration_target_from(std::string_view text);

struct ToolsMenuEdit {
  std::string text;
  std::vector<std::string> sections_updated;
  std::vector<std::string> foreign_entries;  // sorted, taken before the edit
  std::size_t removed = 0;
  std::size_t added = 0;
};

// The configuration's parse: a DTD is refused (an entity's expansion would shift the byte ranges).
RegResult<xml::Element> parse_config_xml(std::string_view text);

std::string escape_xml_text(std::string_view text);
std::string menu_parameters(const std::optional<std::string>& module_id);
std::string format_menu_entry(const ToolsMenuEntry& entry, std::string_view exe, std::string_view working_dir,
                              std::string_view indent, std::string_view newline);
RegResult<std::vector<std::string>> list_foreign_entries(std::string_view text);
RegResult<std::vector<std::string>> list_own_entries(std::string_view text);
RegResult<std::pair<std::string, std::size_t>> remove_own_entries(std::string_view text);
std::string line_indent(std::string_view text, std::size_t position);
RegResult<ToolsMenuEdit> edit_tools_menu(std::string_view text, RegistrationTarget target, std::string_view exe,
                                         std::string_view working_dir, const std::vector<ToolsMenuEntry>& entries);

}  // namespace norvo::p6
