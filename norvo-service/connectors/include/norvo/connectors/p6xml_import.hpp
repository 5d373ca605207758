#pragma once
// The P6 XML import: a P6 XML export's bytes read into a schedule of source kind "p6xml" (the
// service's import calls it for XML files).
#include <string>
#include <string_view>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::connectors {

// Reads the export with the P6 XML reader and maps it (percent values as P6 XML's fractions). The
// error is the reader's or the mapper's message.
Result<Schedule> read_p6xml_schedule(std::string_view bytes, const std::string& file_name);

}  // namespace norvo::connectors
