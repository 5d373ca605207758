#include "connectors/date_prefix.hpp"

#include "norvo/text/datetime_text.hpp"

namespace norvo::connectors {

std::optional<LocalDate> date_prefix(std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  const std::string_view head = text.substr(0, 10);
  // Only digits and separators: no white space may hide inside the ten bytes.
  if (head.find_first_not_of("0123456789-+") != std::string_view::npos) return std::nullopt;
  auto d = parse_date(head);
  if (!d) return std::nullopt;
  return *d;
}

}  // namespace norvo::connectors
