#pragma once
// What the service core calls of subsystems that are built on top of it: the P6 XML reader,
// the scenario edits, Power BI publishing and the Power BI project generator. Each function here is defined
// once in the program; until its subsystem provides it, the definition in
// src/core/extension_points.cpp stands in (XML imports fail with a clear message, edit lists
// must be empty, nothing is published, so nothing is withdrawn).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::wire {
struct Edit;  // one scenario edit
}  // namespace norvo::wire

namespace norvo::core {

struct Service;

// A borrowed list of scenario edits (from a std::vector<wire::Edit>: {v.data(), v.size()}).
struct EditList {
  const wire::Edit* data = nullptr;
  size_t size = 0;
  bool empty() const { return size == 0; }
};

// Applies the edits in order to the schedule for the project (disabled edits skipped; a failing
// edit changes nothing and does not stop the list). Defined by planning (src/planning/core_edits.cpp)
// over planning::apply_edits; never fails.
Status apply_edits(Schedule& schedule, int64_t project_id, EditList edits);

// Reads the bytes of a P6 XML export (root element APIBusinessObjects) into a schedule with
// source kind "p6xml" and the given file name. The error is the failing step's message.
Result<Schedule> read_p6xml_schedule(std::string_view bytes, const std::string& file_name);

// One published project of the Power BI database.
struct BiPublished {
  std::string pk;
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

// The published projects; empty when the Power BI database does not exist.
Result<std::vector<BiPublished>> bi_published_list(Service& service);
// Withdraws one project from the Power BI database and its CSV copies.
Status bi_unpublish_project(Service& service, int64_t dataset_id, int64_t project_id);
// The default folder for generated Power BI projects.
std::filesystem::path pbi_default_root();

}  // namespace norvo::core
