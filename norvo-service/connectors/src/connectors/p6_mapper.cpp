// The frame of the mapper: the run, the project stage and the assembly of the thirteen tables.
#include <array>
#include <atomic>

#include "connectors/mapper_run.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::connectors {

namespace mapping {

// Turns a P6 object set into XER tables, and those into a schedule. A Run carries the shared
// state: the objects, a draft of each table, the notes and the lookups filled along the way. A
// draft lists its columns beside the P6 field a cell comes from, with an empty name where no field
// gives it. Row writers fill cells by position, so column lists and writing calls must change
// together. p6_objects_to_tables runs the stages in a fixed order and hands the drafts over; the
// schedule functions turn away a set without projects, then build from the tables.
Run::Run(const P6ObjectSet& set)
    : objects(set),
      project("PROJECT", "Project",
              {{"proj_id", "ObjectId"},
               {"proj_short_name", "Id"},
               {"clndr_id", "ActivityDefaultCalendarObjectId"},
               {"last_recalc_date", "DataDate"},
               {"plan_start_date", "PlannedStartDate"},
               {"plan_end_date", "MustFinishByDate"},
               {"scd_end_date", "ScheduledFinishDate"},
               {"sum_base_proj_id", "CurrentBaselineProjectObjectId"},
               {"critical_path_type", "CriticalActivityPathType"},
               {"critical_drtn_hr_cnt", "CriticalActivityFloatLimit"},
               {"guid", "GUID"}}),
      schedoptions("SCHEDOPTIONS", "Project",
                   {{"proj_id", "ObjectId"},
                    {"sched_retained_logic", "SchedulingProgressedActivities"},
                    {"sched_progress_override", "SchedulingProgressedActivities"},
                    {"sched_calendar_on_relationship_lag", "RelationshipLagCalendar"},
                    {"sched_float_type", "ComputeTotalFloatType"},
                    {"sched_open_critical_flag", "MakeOpenEndedActivitiesCritical"},
                    {"sched_use_expect_end_flag", "UseExpectedFinishDates"},
                    {"enable_multiple_longest_path_calc", "MultipleFloatPathsEnabled"}}),
      calendar("CALENDAR", "Calendar",
               {{"clndr_id", "ObjectId"},
                {"clndr_name", "Name"},
                {"clndr_type", "Type"},
                {"proj_id", "ProjectObjectId"},
                {"base_clndr_id", "BaseCalendarObjectId"},
                {"default_flag", "IsDefault"},
                {"day_hr_cnt", "HoursPerDay"},
                {"week_hr_cnt", "HoursPerWeek"},
                {"clndr_data", ""}}),
      projwbs("PROJWBS", "WBS",
              {{"wbs_id", "ObjectId"},
               {"proj_id", "ProjectObjectId"},
               {"parent_wbs_id", "ParentObjectId"},
               {"wbs_short_name", "Code"},
               {"wbs_name", "Name"},
               {"seq_num", "SequenceNumber"},
               {"proj_node_flag", ""},
               {"guid", "GUID"}}),
      task("TASK", "Activity",
           {{"task_id", "ObjectId"},
            {"proj_id", "ProjectObjectId"},
            {"wbs_id", "WBSObjectId"},
            {"clndr_id", "CalendarObjectId"},
            {"rsrc_id", "PrimaryResourceObjectId"},
            {"task_code", "Id"},
            {"task_name", "Name"},
            {"task_type", "Type"},
            {"status_code", "Status"},
            {"duration_type", "DurationType"},
            {"complete_pct_type", "PercentCompleteType"},
            {"target_drtn_hr_cnt", "PlannedDuration"},
            {"remain_drtn_hr_cnt", "RemainingDuration"},
            {"phys_complete_pct", "PhysicalPercentComplete"},
            {"act_start_date", "ActualStartDate"},
            {"act_end_date", "ActualFinishDate"},
            {"early_start_date", "EarlyStartDate"},
            {"early_end_date", "EarlyFinishDate"},
            {"late_start_date", "LateStartDate"},
            {"late_end_date", "LateFinishDate"},
            {"target_start_date", "PlannedStartDate"},
            {"target_end_date", "PlannedFinishDate"},
            {"restart_date", "RemainingEarlyStartDate"},
            {"reend_date", "RemainingEarlyFinishDate"},
            {"expect_end_date", "ExpectedFinishDate"},
            {"suspend_date", "SuspendDate"},
            {"resume_date", "ResumeDate"},
            {"total_float_hr_cnt", "TotalFloat"},
            {"free_float_hr_cnt", "FreeFloat"},
            {"cstr_type", "PrimaryConstraintType"},
            {"cstr_date", "PrimaryConstraintDate"},
            {"cstr_type2", "SecondaryConstraintType"},
            {"cstr_date2", "SecondaryConstraintDate"},
            {"driving_path_flag", "DrivingPathFlag"},
            {"float_path", "FloatPath"},
            {"float_path_order", "FloatPathOrder"},
            {"priority_type", "LevelingPriority"},
            {"guid", "GUID"}}),
      taskpred("TASKPRED", "Relationship",
               {{"task_pred_id", "ObjectId"},
                {"task_id", "SuccessorActivityObjectId"},
                {"pred_task_id", "PredecessorActivityObjectId"},
                {"proj_id", "SuccessorProjectObjectId"},
                {"pred_proj_id", "PredecessorProjectObjectId"},
                {"pred_type", "Type"},
                {"lag_hr_cnt", "Lag"}}),
      rsrc("RSRC", "Resource",
           {{"rsrc_id", "ObjectId"},
            {"parent_rsrc_id", "ParentObjectId"},
            {"clndr_id", "CalendarObjectId"},
            {"rsrc_short_name", "Id"},
            {"rsrc_name", "Name"},
            {"rsrc_type", "ResourceType"},
            {"def_qty_per_hr", "DefaultUnitsPerTime"},
            {"active_flag", "IsActive"}}),
      rsrcrate("RSRCRATE", "ResourceRate",
               {{"rsrc_rate_id", "ObjectId"},
                {"rsrc_id", "ResourceObjectId"},
                {"start_date", "EffectiveDate"},
                {"max_qty_per_hr", "MaxUnitsPerTime"},
                {"cost_per_qty", "PricePerUnit"}}),
      taskrsrc("TASKRSRC", "ResourceAssignment",
               {{"taskrsrc_id", "ObjectId"},
                {"task_id", "ActivityObjectId"},
                {"proj_id", "ProjectObjectId"},
                {"rsrc_id", "ResourceObjectId"},
                {"role_id", "RoleObjectId"},
                {"target_qty", "PlannedUnits"},
                {"remain_qty", "RemainingUnits"},
                {"act_reg_qty", "ActualRegularUnits"},
                {"act_ot_qty", "ActualOvertimeUnits"},
                {"target_cost", "PlannedCost"},
                {"act_reg_cost", "ActualRegularCost"},
                {"act_ot_cost", "ActualOvertimeCost"},
                {"remain_cost", "RemainingCost"},
                {"rsrc_type", "ResourceType"}}),
      actvtype("ACTVTYPE", "ActivityCodeType",
               {{"actv_code_type_id", "ObjectId"},
                {"actv_code_type", "Name"},
                {"actv_code_type_scope", "Scope"},
                {"proj_id", "ProjectObjectId"},
                {"seq_num", "SequenceNumber"}}),
      actvcode("ACTVCODE", "ActivityCode",
               {{"actv_code_id", "ObjectId"},
                {"actv_code_type_id", "CodeTypeObjectId"},
                {"parent_actv_code_id", "ParentObjectId"},
                {"short_name", "CodeValue"},
                {"actv_code_name", "Description"},
                {"seq_num", "SequenceNumber"}}),
      taskactv("TASKACTV", "ActivityCodeAssignment",
               {{"task_id", "ActivityObjectId"},
                {"actv_code_type_id", "ActivityCodeTypeObjectId"},
                {"actv_code_id", "ActivityCodeObjectId"},
                {"proj_id", ""}}),
      projcost("PROJCOST", "ActivityExpense",
               {{"cost_item_id", "ObjectId"},
                {"task_id", "ActivityObjectId"},
                {"proj_id", "ProjectObjectId"},
                {"cost_name", "ExpenseItem"},
                {"target_cost", "PlannedCost"},
                {"act_cost", "ActualCost"},
                {"remain_cost", "RemainingCost"}}) {
  // The project's own element of the WBS tree, and the undated rate of a resource without dated ones.
  project_nodes = projwbs.add_kind("Project", {"WBSObjectId", "ObjectId", "", "Id", "Name", "", "", "GUID"});
  // The names stand in the order of the rsrcrate columns. The resource's ObjectId serves as both
  // the rate's id and the resource's id, and the empty third name leaves start_date without a
  // source, which is what makes this rate undated.
  resource_own_rates = rsrcrate.add_kind("Resource", {"ObjectId", "ObjectId", "", "MaxUnitsPerTime", "PricePerUnit"});
}

namespace {

// The two SCHEDOPTIONS values of the progressed-activities choice.
std::array<std::string_view, 2> progressed_activities(const P6Row& p) {
  // The key is compared with lower-case words without spaces, so a choice added below must be
  // written in that form. The first value of the pair is for sched_retained_logic, the second for
  // sched_progress_override.
  const std::string k = name_key(either(p, "SchedulingProgressedActivities", "ProgressedActivitiesScheduling"));
  if (k == "retainedlogic") return {"Y", "N"};
  if (k == "progressoverride") return {"N", "Y"};
  // Actual dates is neither of the two choices, so both columns say N. That differs from the empty
  // pair below, which stands for a missing or unknown choice.
  if (k == "actualdates") return {"N", "N"};
  return {"", ""};
}

// Looks for a word inside the key rather than comparing the whole, so longer wordings of the same
// choice match too. The tests run in order and the first hit wins; a text with none of the words
// gives an empty cell.
std::string_view lag_calendar(const P6Row& p) {
  const std::string k = name_key(field(p, "RelationshipLagCalendar"));
  if (k.find("successor") != std::string::npos) return "rcal_Successor";
  if (k.find("24") != std::string::npos) return "rcal_24Hour";
  if (k.find("project") != std::string::npos) return "rcal_ProjDefault";
  if (k.find("predecessor") != std::string::npos) return "rcal_Predecessor";
  return {};
}

}  // namespace

// Built at the first call and kept from then on, so activity_ids must be complete before anyone
// asks: ids added later would not show. With call_once, several threads may ask at the same time;
// one builds the index and the others wait for it.
const TextIndex& Run::activity_projects() {
  std::call_once(activity_projects_made_, [&] {
    activity_projects_.reserve(activity_ids.size());
    // Activities with an empty project id are left out, so looking one up finds nothing rather
    // than an empty project.
    for (const auto& [id, pid] : activity_ids)
      if (!pid.empty()) activity_projects_.insert_or_assign(id, pid);
  });
  return activity_projects_;
}

// Writes three rows for a project in one pass: PROJECT, SCHEDOPTIONS and the project's node in
// PROJWBS. The node has an empty parent and Y in proj_node_flag, which puts it at the top of the
// project's tree. A project without an ObjectId gives no rows and no entry in project_roots.
void map_projects(Run& run) {
  RowWriter project(run.project), options(run.schedoptions), node(run.projwbs);
  // The index is the position in objects.projects and goes to end_row with each row. Skipped
  // projects still count: if the first of two is skipped, the second becomes row 0 but passes
  // index 1.
  for (std::size_t i = 0; i < run.objects.projects.size(); ++i) {
    const P6Row& p = run.objects.projects[i];
    const std::string_view id = field(p, "ObjectId");
    if (id.empty()) continue;
    // The root's id is the project's WBSObjectId or, when that is empty, the project id behind a
    // minus: project 4711 gets "-4711", which differs from the project's own id. The same text
    // goes into project_roots and into wbs_id below, and the two must agree for other elements to
    // be hung under this node.
    std::string root(field(p, "WBSObjectId"));
    if (root.empty()) root.append("-").append(id);
    run.project_roots.insert_or_assign(id, root);

    // Eleven calls for the eleven columns of the PROJECT draft, in their order. A field that may
    // be missing still needs its call, or the cells after it would slide one column to the left.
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
        .end_row(i);

    // One P6 choice fills two columns, so it is worked out once and its halves are written side by
    // side as the second and third cells.
    const auto progressed = progressed_activities(p);
    options.text(id)
        .text(progressed[0])
        .text(progressed[1])
        .text(lag_calendar(p))
        .code(either(p, "ComputeTotalFloatType", "TotalFloatType"), kFloatTypes)
        .flag(field(p, "MakeOpenEndedActivitiesCritical"))
        .flag(field(p, "UseExpectedFinishDates"))
        .flag(either(p, "MultipleFloatPathsEnabled", "MultipleLongestPathsEnabled"))
        .end_row(i);

    // The project's own element of the WBS tree, whose GUID the P6 API gives as the project's.
    node.text(root)
        .text(id)
        .text("")
        .text(field(p, "Id"))
        .text(either(p, "Name", "Id"))
        .text("0")
        .text("Y")
        .guid(field(p, "GUID"))
        .end_row(i, run.project_nodes);
  }
}

}  // namespace mapping

// Runs the stages on one shared run, then empties the drafts into the file. The source kind is put
// in the file's encoding field, so for these tables that field names a source and not a character
// set.
XerFile p6_objects_to_tables(const P6ObjectSet& objects, std::string_view source_kind, PercentForm percents) {
  mapping::Run run(objects);
  // Copied before the stages start, so the warnings from reading the objects stand ahead of the
  // notes a stage may add.
  run.notes = objects.warnings;
  // The relationships are read on the pool beside the stages before theirs, which do not need them.
  mapping::LinkPlan links;
  {
    // The task writes links through a reference while this thread runs the stages below. links is
    // declared outside the block so that it outlives the task, and none of the stages inside the
    // block is given it.
    BesideTask planning([&] { links = mapping::plan_links(objects.relationships); });
    mapping::percent_prepass(run, percents);
    mapping::map_projects(run);
    mapping::map_wbs(run);
    mapping::map_calendars(run);
    mapping::map_activities(run);
    // links may be read only after this call. map_relationships is its first reader; moved up into
    // the block, it could see a plan that is still being written.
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
  // Moved out once the last stage has run. A stage added after this line would have its notes
  // dropped.
  file.warnings = std::move(run.notes);
  // The list fixes the order of the tables in the file. tables and origins run in parallel, so a
  // draft gives both in the same turn: CALENDAR, third in the list, fills tables[2] and
  // origins[2].
  for (TableDraft* draft :
       {&run.project, &run.schedoptions, &run.calendar, &run.projwbs, &run.task, &run.taskpred, &run.rsrc,
        &run.rsrcrate, &run.taskrsrc, &run.actvtype, &run.actvcode, &run.taskactv, &run.projcost}) {
    file.tables.push_back(draft->take());
    file.origins.push_back(draft->take_origins());
  }
  return file;
}

namespace {

// The description lands in the middle of the sentence: "P6 XML" gives "no projects found in the P6
// XML data". Descriptions have to be worded to fit there.
Error no_projects(const P6SourceText& source) {
  return Error("no projects found in the " + std::string(source.description) + " data");
}

// The schedule of the tables, named for its source.
Schedule build_from(const XerFile& tables, const P6SourceText& source) {
  Schedule schedule = build_schedule(tables, source.file_name);
  schedule.source.kind = std::string(source.kind);
  // The encoding field held the source kind, so a "decoded as" line made from it would not speak
  // of a real character set. Only the first warning is looked at, and it is replaced in place:
  // with the description "P6 XML" it becomes "read from P6 XML", and the other warnings keep their
  // order.
  if (!schedule.warnings.empty() && schedule.warnings.front().starts_with("decoded as")) {
    schedule.warnings.front() = "read from " + std::string(source.description);
  }
  return schedule;
}

// Frees the rows of an object set on a few pool threads while its owner goes on; when it ends, it
// frees what is left alongside them.
class SetRelease {
 public:
  // Cuts the seven listed vectors into pieces, then submits the tasks. pieces_ must be complete
  // before the first submit, since the tasks read it without a lock. The pointers lead to the
  // vectors of the member set_, not to those of the argument, which has been moved from.
  explicit SetRelease(P6ObjectSet&& set) : set_(std::move(set)) {
    // A vector of 1300 rows gives the pieces 0 to 512, 512 to 1024 and 1024 to 1300; an empty one
    // gives none. The set's other lists are not cut up and go together with the set itself.
    for (std::vector<P6Row>* rows : {&set_.activities, &set_.relationships, &set_.resource_assignments, &set_.wbs,
                                     &set_.activity_code_assignments, &set_.activity_expenses, &set_.activity_codes})
      for (std::size_t begin = 0; begin < rows->size(); begin += kPiece)
        pieces_.push_back(Piece{rows, begin, std::min(rows->size(), begin + kPiece)});
    // A few threads only: the rest of the pool builds the schedule meanwhile.
    const std::size_t helpers = std::min<std::size_t>(pieces_.size(), kHelpers);
    for (std::size_t t = 0; t < helpers; ++t) tasks_.submit([this] { free_pieces(); });
  }
  // The owner takes the pieces nobody has claimed yet, so the work gets done even if no pool
  // thread has come to it. close() follows while the members still exist, as a task may be busy
  // with its last piece.
  ~SetRelease() {
    free_pieces();
    tasks_.close();
  }
  // The tasks hold this, and the pieces point into set_, so the object must stay where it was
  // made. Deleting the copy operations also keeps the compiler from supplying moves.
  SetRelease(const SetRelease&) = delete;
  SetRelease& operator=(const SetRelease&) = delete;

 private:
  static constexpr std::size_t kPiece = 512;
  static constexpr std::size_t kHelpers = 2;
  // A run of rows in one vector, from begin up to but not including end.
  struct Piece {
    std::vector<P6Row>* rows;
    std::size_t begin, end;
  };
  void free_pieces() {
    // fetch_add gives an index to one caller only, so no row is freed by two threads, and a caller
    // whose index is past the end stops. Relaxed order is enough because the counter just shares
    // out numbers.
    for (std::size_t k; (k = next_.fetch_add(1, std::memory_order_relaxed)) < pieces_.size();) {
      const Piece& p = pieces_[k];
      // Moved out and dropped: assigning an empty row would keep the text's room.
      for (std::size_t i = p.begin; i < p.end; ++i) P6Row gone = std::move((*p.rows)[i]);
      // Whoever frees the last piece frees the rest of the set, and the slabs the rows' blocks came
      // from with it: they go only once no row is left in them.
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces_.size()) P6ObjectSet gone = std::move(set_);
    }
  }

  // If there are no pieces, nobody finishes a last one, and the set is freed with this member
  // instead.
  P6ObjectSet set_;
  std::vector<Piece> pieces_;
  std::atomic<std::size_t> next_{0};
  // Counts pieces finished, not pieces claimed. With three pieces the callers see 0, 1 and 2, and
  // the one that sees 2 takes the set. The acquire-release order makes the other threads' work on
  // the rows complete in its eyes before it destroys them.
  std::atomic<std::size_t> done_{0};
  // Declared last and therefore destroyed first, while the members its tasks use are still there.
  PoolTasks tasks_;
};

}  // namespace

// Leaves the set untouched for its caller. The tables are a temporary that lives until build_from
// returns.
Result<Schedule> p6_objects_to_schedule(const P6ObjectSet& objects, const P6SourceText& source, PercentForm percents) {
  if (objects.projects.empty()) return no_projects(source);
  return build_from(p6_objects_to_tables(objects, source.kind, percents), source);
}

// For a caller that gives the set up, so its rows can be freed while the schedule is built. The
// check for projects comes before the move: on that error the caller still has the set.
Result<Schedule> p6_objects_to_schedule(P6ObjectSet&& objects, const P6SourceText& source, PercentForm percents) {
  if (objects.projects.empty()) return no_projects(source);
  const XerFile tables = p6_objects_to_tables(objects, source.kind, percents);
  // Mapping reads the rows, so the release may start only here. From now on rows vanish on other
  // threads while build_from reads the tables, so the tables must hold no view into the rows'
  // text. The object needs its name: an unnamed one would end on this line and make the caller
  // free the rows before building.
  const SetRelease release(std::move(objects));
  return build_from(tables, source);
}

}  // namespace norvo::connectors
