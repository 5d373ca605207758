#include "norvo/connectors/p6xml_import.hpp"

#include <utility>
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/connectors/p6xml_reader.hpp"

namespace norvo::connectors {

Result<Schedule> read_p6xml_schedule(std::string_view bytes, const std::string& file_name) {
  auto objects = p6xml_read_objects(bytes);
  if (!objects) return objects.take_error();
  return p6_objects_to_schedule(std::move(*objects), P6SourceText{"p6xml", file_name, "P6 XML export"},
                                PercentForm::Fractions);
}

}  // namespace norvo::connectors
