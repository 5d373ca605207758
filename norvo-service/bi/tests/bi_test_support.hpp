#pragma once
// Shared helpers of the Power BI tests: a cell as text for comparing rows, and a service in a
// temporary data folder that imports, publishes and reads the BI database back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "norvo/base/sqlite.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/core/import.hpp"
#include "norvo/text/number.hpp"
#include "test_support.hpp"

namespace norvo::bi::testing {

// NULL as "NULL"; integers in decimal, reals in their shortest fixed form (4.0 as "4"), texts as stored.
inline std::string cell_text(const base::Statement& st, int i) {
  switch (st.column_type(i)) {
    case base::CellType::Null:
      return "NULL";
    case base::CellType::Integer:
      return int_text(st.raw_int(i));
    case base::CellType::Real:
      return fixed_number_text(st.raw_real(i));
    default:
      return std::string(st.raw_bytes(i));
  }
}

class PublishFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = core::testing::open_service(dir_.path() / "data");
    ASSERT_TRUE(service_);
  }
  int64_t import_text(const std::string& bytes, const std::string& name) {
    auto r = core::import_schedule_file(*service_, bytes, name);
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text());
    return r ? (*r)["datasetId"].get<int64_t>() : 0;
  }
  // Publishes the sections of those numbers.
  nlohmann::json publish(int64_t dataset, int64_t project, std::vector<int> numbers) {
    core::BiSections sections;
    for (int n : numbers) sections.push_back(core::bi_section_of(n));
    auto r = bi_publish_project(*service_, dataset, project, sections);
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text());
    return r ? *r : nlohmann::json();
  }
  // Every row of a query on the BI database, each cell as cell_text gives it.
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    auto db = bi_open_at(service_->data_dir);
    EXPECT_TRUE(db.ok());
    auto st = db->prepare(sql);
    EXPECT_TRUE(st.ok()) << sql << ": " << (st ? "" : st.error().text());
    std::vector<std::vector<std::string>> out;
    while (*st->step()) {
      std::vector<std::string> row;
      for (int i = 0; i < st->column_count(); ++i) row.push_back(cell_text(*st, i));
      out.push_back(std::move(row));
    }
    return out;
  }

  core::testing::TempDir dir_;
  std::shared_ptr<core::Service> service_;
};

}  // namespace norvo::bi::testing
