// Writes a master project and one module project of every kind of module report under a folder, for
// the schema check of the tests: norvo_pbip_sample OUTPUT_FOLDER.
#include <cstdio>
#include <filesystem>
#include <string>

#include "norvo/pbip/project_writer.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: norvo_pbip_sample OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  auto master = norvo::pbip::pbip_write_master(root, "River's Edge (#2)", (root / "data" / "_all").string(), true);
  if (!master) {
    std::fprintf(stderr, "%s\n", master.error().text().c_str());
    return 1;
  }
  std::printf("%s\n", master->folder.c_str());
  for (const char* module :
       {"project-overview", "schedule-health", "delay-impact", "calendar-simulator", "scenario-manager",
        "schedule-risk", "risk-register", "cost-risk", "progress-forecasting", "resource-optimization", "master"}) {
    auto written = norvo::pbip::pbip_write_module(root, "ABC-100", std::string_view(module),
                                                  (root / "data" / "1-2").string(), true);
    if (!written) {
      std::fprintf(stderr, "%s: %s\n", module, written.error().text().c_str());
      return 1;
    }
    std::printf("%s\n", written->folder.c_str());
  }
  return 0;
}
