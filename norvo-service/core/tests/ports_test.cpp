/*
 * Checks that the service's ports, functions supplied from outside, are reported when unbound and
 * are called when bound. The tests swap single ports for their own functions and watch the result.
 */
#include "norvo/core/ports.hpp"

#include <gtest/gtest.h>

#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

TEST(Ports, CheckNamesEveryUnboundPort) {
  Ports ports;
  // The unbound names are joined into one cause, in a fixed order.
  EXPECT_EQ(check_ports_bound(ports).error().text(),
            "the service's ports are not all bound: unbound: bi_published_list, bi_publish_project, "
            "bi_unpublish_project, bi_publish_all, bi_project_label, pbi_default_root");
  ports = stand_in::all_ports();
  EXPECT_TRUE(check_ports_bound(ports).ok());
  ports.bi_publish_project = nullptr;
  EXPECT_EQ(check_ports_bound(ports).error().causes, std::vector<std::string>{"unbound: bi_publish_project"});
}

TEST(Ports, TheServiceCallsWhatIsBound) {
  testing::TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);
  // Deleting a dataset withdraws its publications through the bound port, and only those.
  auto first = import_schedule_file(*service, "ERMHDR\t8.2\n%T\tPROJECT\n%F\tproj_id\n%R\t1\n%E\n", "a.xer");
  ASSERT_TRUE(first.ok()) << first.error().text();
  const int64_t id = (*first)["datasetId"];
  std::vector<std::pair<int64_t, int64_t>> withdrawn;
  // Reports one publication of the imported dataset and one of another, so the caller has to pick
  // the right one.
  service->ports.bi_published_list = [id](Service&) -> Result<std::vector<BiPublished>> {
    return std::vector<BiPublished>{{"a", id, 1}, {"b", id + 1, 2}};
  };
  // Writes to a local by reference, so withdrawn must live until delete_dataset has returned.
  service->ports.bi_unpublish_project = [&](Service&, int64_t d, int64_t p) {
    withdrawn.emplace_back(d, p);
    return ok_status();
  };
  ASSERT_TRUE(delete_dataset(*service, nlohmann::json{{"datasetId", id}}).ok());
  // Project 2 belongs to dataset id + 1 and must stay published.
  EXPECT_EQ(withdrawn, (std::vector<std::pair<int64_t, int64_t>>{{id, 1}}));
}

}  // namespace
}  // namespace norvo::core
