/*
 * Checks that the service reaches its outside operations through replaceable function slots. One
 * test compares the report on empty slots with the expected names; the others open a service on a
 * temporary folder, put lambdas into its ports and watch what the core functions pass in and do
 * with the answers. A lambda must be in place before the call that is meant to reach it.
 */
#include "norvo/core/ports.hpp"

#include <gtest/gtest.h>

#include "core/test_support.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/port_stand_ins.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/version_ref.hpp"

namespace norvo::core {
namespace {

TEST(Ports, CheckNamesEveryUnboundPort) {
  Ports ports;
  EXPECT_EQ(check_ports_bound(ports).error().text(),
            "the service's ports are not all bound: unbound: read_p6xml_schedule, apply_edits, bi_published_list, "
            "bi_publish_project, bi_unpublish_project, bi_publish_all, bi_project_label, pbi_default_root, "
            "pbip_write_master, pbip_write_module, import_p6_baseline");
  ports = stand_in::all_ports();
  EXPECT_TRUE(check_ports_bound(ports).ok());
  // Emptying one slot of a full set shows that the check looks at each port by itself: causes then
  // holds that single entry, without the message that text() puts in front.
  ports.bi_publish_project = nullptr;
  EXPECT_EQ(check_ports_bound(ports).error().causes, std::vector<std::string>{"unbound: bi_publish_project"});
}

TEST(Ports, TheServiceCallsWhatIsBound) {
  // Declared before the service, so the folder is destroyed after it.
  testing::TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);
  // An XML file goes to the bound reader, and its error names the file.
  service->ports.read_p6xml_schedule = [](std::string_view bytes, const std::string& name) -> Result<Schedule> {
    return Error("read " + std::to_string(bytes.size()) + " bytes of " + name);
  };
  auto imported = import_schedule_file(*service, "<APIBusinessObjects/>", "plan.xml");
  ASSERT_FALSE(imported.ok());
  // The text before the colon is added by the import; the rest is the lambda's own error, 21 being
  // the length of the XML literal.
  EXPECT_EQ(imported.error().message, "plan.xml: read 21 bytes of plan.xml");

  // Deleting a dataset withdraws its publications through the bound port, and only those.
  auto first = import_schedule_file(*service, "ERMHDR\t8.2\n%T\tPROJECT\n%F\tproj_id\n%R\t1\n%E\n", "a.xer");
  ASSERT_TRUE(first.ok()) << first.error().text();
  const int64_t id = (*first)["datasetId"];
  std::vector<std::pair<int64_t, int64_t>> withdrawn;
  service->ports.bi_published_list = [id](Service&) -> Result<std::vector<BiPublished>> {
    // The second entry belongs to another dataset, id + 1, so deleting id must leave it published.
    return std::vector<BiPublished>{{"a", id, 1}, {"b", id + 1, 2}};
  };
  service->ports.bi_unpublish_project = [&](Service&, int64_t d, int64_t p) {
    withdrawn.emplace_back(d, p);
    return ok_status();
  };
  ASSERT_TRUE(delete_dataset(*service, nlohmann::json{{"datasetId", id}}).ok());
  EXPECT_EQ(withdrawn, (std::vector<std::pair<int64_t, int64_t>>{{id, 1}}));
}

// A "p6b:" reference asks the P6 baseline port for the baseline's dataset and loads that.
TEST(Ports, AP6BaselineReferenceLoadsTheDatasetThePortGives) {
  testing::TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);
  EXPECT_EQ(load_with_baseline_ref(*service, "p6b:1:2:3").error().text(),
            "P6 baselines can only be read for projects opened live from a P6 database");
  auto imported = import_schedule_file(*service, "ERMHDR\t8.2\n%T\tPROJECT\n%F\tproj_id\n%R\t7\n%E\n", "b.xer");
  ASSERT_TRUE(imported.ok()) << imported.error().text();
  const int64_t id = (*imported)["datasetId"];
  service->ports.import_p6_baseline = [id](Service&, int64_t d, int64_t p, int64_t b) -> Result<P6BaselineDataset> {
    // The three numbers of the reference must arrive in their written order; a mix-up returns an
    // error and fails the load below.
    if (d != 1 || p != 2 || b != 3) return Error("unexpected ids");
    return P6BaselineDataset{id, 7};
  };
  auto loaded = load_with_baseline_ref(*service, "p6b:1:2:3");
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  // 7 is the project the port returned, not the 2 in the reference.
  EXPECT_EQ(loaded->project_id, 7);
  EXPECT_EQ(loaded->schedule->projects.size(), 1u);
}

}  // namespace
}  // namespace norvo::core
