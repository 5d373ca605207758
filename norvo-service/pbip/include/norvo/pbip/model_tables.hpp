#pragma once
// The TMDL file of one model table: header, the table's measures, one block per column and the
// import partition whose M query reads the table's CSV copy from the NorvoDataFolder parameter.
//
// The model speaks the catalogue's labels (table and column names); the CSV copies and the M query
// speak the catalogue's names, and the query's last step renames names to labels. A module model
// leaves out the `pk` columns (its CSV copies have none); the master model keeps them, hidden.
#include <span>
#include <string>

#include "norvo/bi/catalogue.hpp"
#include "norvo/pbip/measures.hpp"

namespace norvo::pbip {

// The complete text of "{label}.tmdl" for a table; line feeds only, tab indentation.
std::string tmdl_table_text(const bi::BiTableDef& table, bool master, std::span<const PbipMeasure> measures);

// The M type a column type reads as ("type text", "Int64.Type", "type number", "type datetime",
// "type logical").
std::string_view pbip_m_type(bi::BiColumnType type);

}  // namespace norvo::pbip
