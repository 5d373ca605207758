// Feeds arbitrary configuration texts to the Tools-menu edit: an edit either fails or is idempotent,
// keeps the foreign entries, and can be taken out again; the alias reader never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "norvo/p6/environment.hpp"
#include "norvo/p6/tools_menu.hpp"

using namespace norvo::p6;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)read_database_aliases(text);
  const auto target = static_cast<RegistrationTarget>(size % 3);
  auto first = edit_tools_menu(text, target, "/opt/norvo/norvo", "/opt/norvo", tools_menu_entries());
  if (std::holds_alternative<RegistrationError>(first)) return 0;
  const auto& once = std::get<ToolsMenuEdit>(first);
  auto second = edit_tools_menu(once.text, target, "/opt/norvo/norvo", "/opt/norvo", tools_menu_entries());
  if (!std::holds_alternative<ToolsMenuEdit>(second) || std::get<ToolsMenuEdit>(second).text != once.text) std::abort();
  auto foreign = list_foreign_entries(once.text);
  if (!std::holds_alternative<std::vector<std::string>>(foreign) ||
      std::get<std::vector<std::string>>(foreign) != once.foreign_entries)
    std::abort();
  auto removed = remove_own_entries(once.text);
  if (!std::holds_alternative<std::pair<std::string, std::size_t>>(removed)) std::abort();
  return 0;
}
