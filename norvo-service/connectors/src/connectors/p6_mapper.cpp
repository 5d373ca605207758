// The frame of the mapper: the run, the project stage and the assembly of the thirteen tables.
#include <array>
#include <atomic>

#include "connectors/mapper_run.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::connectors {

namespace mapping {

Run::Run(const P6ObjectSet& set)
    : objects(set),
      project("PROJECT",
              {"proj_id", "proj_short_name", "clndr_id", "last_recalc_date", "plan_start_date", "plan_end_date",
               "scd_end_date", "sum_base_proj_id", "critical_path_type", "critical_drtn_hr_cnt", "guid"}),
      schedoptions("SCHEDOPTIONS",
                   {"proj_id", "sched_retained_logic", "sched_progress_override", "sched_calendar_on_relationship_lag",
                    "sched_float_type", "sched_open_critical_flag", "sched_use_expect_end_flag",
                    "enable_multiple_longest_path_calc"}),
      calendar("CALENDAR", {"clndr_id", "clndr_name", "clndr_type", "proj_id", "base_clndr_id", "default_flag",
                            "day_hr_cnt", "week_hr_cnt", "clndr_data"}),
      projwbs("PROJWBS", {"wbs_id", "proj_id", "parent_wbs_id", "wbs_short_name", "wbs_name", "seq_num",
                          "proj_node_flag", "guid"}),
      task("TASK", {"task_id",
                    "proj_id",
                    "wbs_id",
                    "clndr_id",
                    "rsrc_id",
                    "task_code",
                    "task_name",
                    "task_type",
                    "status_code",
                    "duration_type",
                    "complete_pct_type",
                    "target_drtn_hr_cnt",
                    "remain_drtn_hr_cnt",
                    "phys_complete_pct",
                    "act_start_date",
                    "act_end_date",
                    "early_start_date",
                    "early_end_date",
                    "late_start_date",
                    "late_end_date",
                    "target_start_date",
                    "target_end_date",
                    "restart_date",
                    "reend_date",
                    "expect_end_date",
                    "suspend_date",
                    "resume_date",
                    "total_float_hr_cnt",
                    "free_float_hr_cnt",
                    "cstr_type",
                    "cstr_date",
                    "cstr_type2",
                    "cstr_date2",
                    "driving_path_flag",
                    "float_path",
                    "float_path_order",
                    "priority_type",
                    "guid"}),
      taskpred("TASKPRED",
               {"task_pred_id", "task_id", "pred_task_id", "proj_id", "pred_proj_id", "pred_type", "lag_hr_cnt"}),
      rsrc("RSRC", {"rsrc_id", "parent_rsrc_id", "clndr_id", "rsrc_short_name", "rsrc_name", "rsrc_type",
                    "def_qty_per_hr", "active_flag"}),
      rsrcrate("RSRCRATE", {"rsrc_rate_id", "rsrc_id", "start_date", "max_qty_per_hr", "cost_per_qty"}),
      taskrsrc("TASKRSRC",
               {"taskrsrc_id", "task_id", "proj_id", "rsrc_id", "role_id", "target_qty", "remain_qty", "act_reg_qty",
                "act_ot_qty", "target_cost", "act_reg_cost", "act_ot_cost", "remain_cost", "rsrc_type"}),
      actvtype("ACTVTYPE", {"actv_code_type_id", "actv_code_type", "actv_code_type_scope", "proj_id", "seq_num"}),
      actvcode("ACTVCODE",
               {"actv_code_id", "actv_code_type_id", "parent_actv_code_id", "short_name", "actv_code_name", "seq_num"}),
      taskactv("TASKACTV", {"task_id", "actv_code_type_id", "actv_code_id", "proj_id"}),
      projcost("PROJCOST",
               {"cost_item_id", "task_id", "proj_id", "cost_name", "target_cost", "act_cost", "remain_cost"}) {}

namespace {

// The two SCHEDOPTIONS values of the progressed-activities choice.
std::array<std::string_view, 2> progressed_activities(const P6Row& p) {
  const std::string k = name_key(either(p, "SchedulingProgressedActivities", "ProgressedActivitiesScheduling"));
  if (k == "retainedlogic") return {"Y", "N"};
  if (k == "progressoverride") return {"N", "Y"};
  if (k == "actualdates") return {"N", "N"};
  return {"", ""};
}

std::string_view lag_calendar(const P6Row& p) {
  const std::string k = name_key(field(p, "RelationshipLagCalendar"));
  if (k.find("successor") != std::string::npos) return "rcal_Successor";
  if (k.find("24") != std::string::npos) return "rcal_24Hour";
  if (k.find("project") != std::string::npos) return "rcal_ProjDefault";
  if (k.find("predecessor") != std::string::npos) return "rcal_Predecessor";
  return {};
}

}  // namespace

const TextIndex& Run::activity_projects() {
  std::call_once(activity_projects_made_, [&] {
    activity_projects_.reserve(activity_ids.size());
    for (const auto& [id, pid] : activity_ids)
      if (!pid.empty()) activity_projects_.insert_or_assign(id, pid);
  });
  return activity_projects_;
}

void map_projects(Run& run) {
  RowWriter project(run.project), options(run.schedoptions), node(run.projwbs);
  for (const P6Row& p : run.objects.projects) {
    const std::string_view id = field(p, "ObjectId");
    if (id.empty()) continue;
    std::string root(field(p, "WBSObjectId"));
    if (root.empty()) root.append("-").append(id);
    run.project_roots.insert_or_assign(id, root);

    project.text(id)
        .text(field(p, "Id"))
        .text(either(p, "ActivityDefaultCalendarObjectId", "DefaultCalendarObjectId"))
        .date(field(p, "DataDate"))
        .date(either(p, "PlannedStartDate", "StartDate"))
        .date(field(p, "MustFinishByDate"))
        .date(either(p, "ScheduledFinishDate", "FinishDate"))
        .text(field(p, "CurrentBaselineProjectObjectId"))
        .code(field(p, "CriticalActivityPathType"), kCriticalPathTypes)
        .text(field(p, "CriticalActivityFloatLimit"))
        .guid(field(p, "GUID"))
        .end_row();

    const auto progressed = progressed_activities(p);
    options.text(id)
        .text(progressed[0])
        .text(progressed[1])
        .text(lag_calendar(p))
        .code(either(p, "ComputeTotalFloatType", "TotalFloatType"), kFloatTypes)
        .flag(field(p, "MakeOpenEndedActivitiesCritical"))
        .flag(field(p, "UseExpectedFinishDates"))
        .flag(either(p, "MultipleFloatPathsEnabled", "MultipleLongestPathsEnabled"))
        .end_row();

    // The project's own element of the WBS tree, whose GUID the P6 API gives as the project's.
    node.text(root)
        .text(id)
        .text("")
        .text(field(p, "Id"))
        .text(either(p, "Name", "Id"))
        .text("0")
        .text("Y")
        .guid(field(p, "GUID"))
        .end_row();
  }
}

}  // namespace mapping

XerFile p6_objects_to_tables(const P6ObjectSet& objects, std::string_view source_kind, PercentForm percents) {
  mapping::Run run(objects);
  run.notes = objects.warnings;
  // The relationships are read on the pool beside the stages before theirs, which do not need them.
  mapping::LinkPlan links;
  {
    BesideTask planning([&] { links = mapping::plan_links(objects.relationships); });
    mapping::percent_prepass(run, percents);
    mapping::map_projects(run);
    mapping::map_wbs(run);
    mapping::map_calendars(run);
    mapping::map_activities(run);
    planning.finish();
  }
  mapping::map_relationships(run, links);
  mapping::map_resources(run);
  mapping::map_assignments(run);
  mapping::map_code_types(run);
  mapping::map_codes(run);
  mapping::map_code_assignments(run);
  mapping::map_expenses(run);

  XerFile file;
  file.encoding = std::string(source_kind);
  file.warnings = std::move(run.notes);
  for (TableDraft* draft :
       {&run.project, &run.schedoptions, &run.calendar, &run.projwbs, &run.task, &run.taskpred, &run.rsrc,
        &run.rsrcrate, &run.taskrsrc, &run.actvtype, &run.actvcode, &run.taskactv, &run.projcost}) {
    file.tables.push_back(draft->take());
  }
  return file;
}

namespace {

Error no_projects(const P6SourceText& source) {
  return Error("no projects found in the " + std::string(source.description) + " data");
}

// The schedule of the tables, named for its source.
Schedule build_from(const XerFile& tables, const P6SourceText& source) {
  Schedule schedule = build_schedule(tables, source.file_name);
  schedule.source.kind = std::string(source.kind);
  if (!schedule.warnings.empty() && schedule.warnings.front().starts_with("decoded as")) {
    schedule.warnings.front() = "read from " + std::string(source.description);
  }
  return schedule;
}

// Frees the rows of an object set on a few pool threads while its owner goes on; when it ends, it
// frees what is left alongside them.
class SetRelease {
 public:
  explicit SetRelease(P6ObjectSet&& set) : set_(std::move(set)) {
    for (std::vector<P6Row>* rows : {&set_.activities, &set_.relationships, &set_.resource_assignments, &set_.wbs,
                                     &set_.activity_code_assignments, &set_.activity_expenses, &set_.activity_codes})
      for (std::size_t begin = 0; begin < rows->size(); begin += kPiece)
        pieces_.push_back(Piece{rows, begin, std::min(rows->size(), begin + kPiece)});
    // A few threads only: the rest of the pool builds the schedule meanwhile.
    const std::size_t helpers = std::min<std::size_t>(pieces_.size(), kHelpers);
    for (std::size_t t = 0; t < helpers; ++t) tasks_.submit([this] { free_pieces(); });
  }
  ~SetRelease() {
    free_pieces();
    tasks_.close();
  }
  SetRelease(const SetRelease&) = delete;
  SetRelease& operator=(const SetRelease&) = delete;

 private:
  static constexpr std::size_t kPiece = 512;
  static constexpr std::size_t kHelpers = 2;
  struct Piece {
    std::vector<P6Row>* rows;
    std::size_t begin, end;
  };
  void free_pieces() {
    for (std::size_t k; (k = next_.fetch_add(1, std::memory_order_relaxed)) < pieces_.size();) {
      const Piece& p = pieces_[k];
      // Moved out and dropped: assigning an empty row would keep the text's room.
      for (std::size_t i = p.begin; i < p.end; ++i) P6Row gone = std::move((*p.rows)[i]);
      // Whoever frees the last piece frees the rest of the set, and the slabs the rows' blocks came
      // from with it: they go only once no row is left in them.
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces_.size()) P6ObjectSet gone = std::move(set_);
    }
  }

  P6ObjectSet set_;
  std::vector<Piece> pieces_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  PoolTasks tasks_;
};

}  // namespace

Result<Schedule> p6_objects_to_schedule(const P6ObjectSet& objects, const P6SourceText& source, PercentForm percents) {
  if (objects.projects.empty()) return no_projects(source);
  return build_from(p6_objects_to_tables(objects, source.kind, percents), source);
}

Result<Schedule> p6_objects_to_schedule(P6ObjectSet&& objects, const P6SourceText& source, PercentForm percents) {
  if (objects.projects.empty()) return no_projects(source);
  const XerFile tables = p6_objects_to_tables(objects, source.kind, percents);
  const SetRelease release(std::move(objects));
  return build_from(tables, source);
}

}  // namespace norvo::connectors
