#include "norvo/wire/edit_outcome.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json edit_outcome_to_json(const EditOutcome& outcome) {
  Json o = Json::object();
  json_field_string(o, "id", outcome.id);
  json_field_bool(o, "ok", outcome.ok);
  json_field_string(o, "message", outcome.message);
  json_field_string_list(o, "affected", outcome.affected);
  return o;
}

Json edit_outcomes_to_json(const std::vector<EditOutcome>& outcomes) {
  Json list = Json::array();
  for (const EditOutcome& o : outcomes) list.push_back(edit_outcome_to_json(o));
  return list;
}

}  // namespace norvo::wire
