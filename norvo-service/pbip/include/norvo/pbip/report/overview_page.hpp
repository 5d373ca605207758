#pragma once
// The "Project Overview" page: twelve KPI tiles, the total-float distribution, the progress
// S-curve with its note, the next milestones, the risk indicators and the top-level WBS summary.
// Built in page coordinates (x 240 to 1416 from y 132 down); the same for every project.
#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

PageSpec pbip_overview_page();

}  // namespace norvo::pbip
