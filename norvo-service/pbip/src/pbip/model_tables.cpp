/*
 * Writes one catalogue table as TMDL text: heading, measures, columns, then the import partition
 * whose M query loads the table's CSV. A single pass over the columns emits their TMDL blocks and
 * also gathers the name, type and rename lists the M steps need, so declared and loaded columns
 * stay in step. The query picks CSV columns by catalogue name, the model shows the label, and the
 * switch happens in the last M step.
 */
#include "norvo/pbip/model_tables.hpp"

#include <vector>

#include "concat.hpp"
#include "norvo/pbip/ids.hpp"

namespace norvo::pbip {

namespace {

using bi::BiColumnDef;
using bi::BiColumnType;

struct ColumnForm {
  std::string_view data_type;
  std::string_view format_string;  // empty for none
  std::string_view summarize_by;
};

ColumnForm column_form(const BiColumnDef& column) {
  switch (column.type) {
    case BiColumnType::Integer: {
      // Integers that identify rather than measure must not be totalled in visuals. A label such
      // as "Run Key" or one ending in # gives summarizeBy none, "Iterations in Bin" gives sum; the
      // search for Key is case-sensitive.
      const bool identifier = column.key || column.label.find("Key") != std::string_view::npos ||
                              (!column.label.empty() && column.label.back() == '#');
      return {"int64", "0", identifier ? "none" : "sum"};
    }
    case BiColumnType::Real:
      return {"double", "#,0.00", "sum"};
    case BiColumnType::Date:
      return {"dateTime", "dd-mmm-yy", "none"};
    case BiColumnType::Boolean:
      return {"boolean", "", "none"};
    case BiColumnType::Text:
      break;
  }
  return {"string", "", "none"};
}

// An M text literal's inside: every double quote doubled.
std::string m_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out;
}

// TMDL nests by indentation, so the tab count decides which object a property belongs to.
void line(std::string& out, int tabs, std::string_view text) {
  out.append(static_cast<size_t>(tabs), '\t');
  out.append(text);
  out.push_back('\n');
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.append(", ");
    out.append(items[i]);
  }
  return out;
}

}  // namespace

// Must agree with the dataType from column_form, int64 with Int64.Type for example, as one column
// gets both.
std::string_view pbip_m_type(BiColumnType type) {
  switch (type) {
    case BiColumnType::Integer:
      return "Int64.Type";
    case BiColumnType::Real:
      return "type number";
    case BiColumnType::Date:
      return "type datetime";
    case BiColumnType::Boolean:
      return "type logical";
    case BiColumnType::Text:
      break;
  }
  return "type text";
}

std::string tmdl_table_text(const bi::BiTableDef& table, bool master, std::span<const PbipMeasure> measures) {
  const std::string table_name(table.name);
  std::string out;
  line(out, 0, concat({"/// ", table.description}));
  line(out, 0, concat({"table ", tmdl_name(table.label)}));
  line(out, 1, concat({"lineageTag: ", pbi_lineage_tag(concat({"table/", table_name}))}));
  line(out, 0, "");

  for (const PbipMeasure& m : measures) {
    if (m.table != table.label) continue;
    line(out, 1, concat({"measure ", tmdl_name(m.name), " = ", m.expression}));
    if (!m.format_string.empty()) line(out, 2, concat({"formatString: ", m.format_string}));
    line(out, 2, concat({"lineageTag: ", pbi_lineage_tag(concat({"measure/", table_name, "/", m.name}))}));
    line(out, 0, "");
  }

  std::vector<std::string> names, typed, renames;
  for (const BiColumnDef& column : table.columns) {
    // Skipping here also keeps pk out of the three lists, so the M query of a module model never
    // selects it.
    if (!master && column.name == "pk") continue;
    const ColumnForm form = column_form(column);
    line(out, 1, concat({"column ", tmdl_name(column.label)}));
    line(out, 2, concat({"dataType: ", form.data_type}));
    if (column.key) line(out, 2, "isHidden");
    if (!form.format_string.empty()) line(out, 2, concat({"formatString: ", form.format_string}));
    // Text order would put a bin "10" before "5"; the table must keep a column labelled Bin Order.
    if (table.name == "float_bins" && column.name == "bin") line(out, 2, "sortByColumn: 'Bin Order'");
    // The tag hashes the catalogue names, not the labels, so relabelling a column keeps its
    // identity.
    line(out, 2, concat({"lineageTag: ", pbi_lineage_tag(concat({"col/", table_name, "/", column.name}))}));
    line(out, 2, concat({"summarizeBy: ", form.summarize_by}));
    // The label, because the query's last step has renamed the columns by then.
    line(out, 2, concat({"sourceColumn: ", column.label}));
    line(out, 0, "");
    line(out, 2, "annotation SummarizationSetBy = Automatic");
    line(out, 0, "");
    if (column.type == BiColumnType::Date) {
      line(out, 2, "annotation UnderlyingDateTimeDataType = DateTime");
      line(out, 0, "");
    }
    const std::string name = concat({"\"", m_text(column.name), "\""});
    names.push_back(name);
    typed.push_back(concat({"{", name, ", ", pbip_m_type(column.type), "}"}));
    renames.push_back(concat({"{", name, ", \"", m_text(column.label), "\"}"}));
  }

  const std::string name_list = join(names);
  line(out, 1, concat({"partition ", tmdl_name(table.label), " = m"}));
  line(out, 2, "mode: import");
  line(out, 2, "source =");
  line(out, 4, "let");
  // Code page 65001 is UTF-8, and QuoteStyle.Csv keeps line breaks inside quoted fields as data.
  line(out, 4,
       concat({"    Source = Csv.Document(File.Contents(NorvoDataFolder & \"\\", m_text(table_name),
               ".csv\"), [Delimiter = \",\", Columns = ", std::to_string(names.size()),
               ", Encoding = 65001, QuoteStyle = QuoteStyle.Csv]),"}));
  line(out, 4, "    Headers = Table.PromoteHeaders(Source, [PromoteAllScalars = true]),");
  line(out, 4, concat({"    Selected = Table.SelectColumns(Headers, {", name_list, "}),"}));
  // Empty fields become null before typing, since converting an empty text to a number or date
  // fails.
  line(out, 4,
       concat({"    Blanks = Table.ReplaceValue(Selected, \"\", null, Replacer.ReplaceValue, {", name_list, "}),"}));
  // The fixed culture makes 1.5 read as one and a half whatever the locale of the machine.
  line(out, 4, concat({"    Typed = Table.TransformColumnTypes(Blanks, {", join(typed), "}, \"en-US\"),"}));
  line(out, 4, concat({"    Named = Table.RenameColumns(Typed, {", join(renames), "})"}));
  line(out, 4, "in");
  line(out, 4, "    Named");
  line(out, 0, "");
  line(out, 1, "annotation PBI_ResultType = Table");
  line(out, 0, "");
  return out;
}

}  // namespace norvo::pbip
