// Activity-by-activity differences between two versions of the selected project: the cards, the tabs
// with their tool row, and the rows as a table or as the comparison Gantt.
import { Note, Panel, StatCard } from "../../components";
import { ComparisonFrame } from "../../shared/versions/ComparisonFrame";
import { GanttComparison } from "../../shared/versions/GanttComparison";
import { COMPARE_TABS, comparisonCards, comparisonCsv } from "../../shared/versions/comparisonView";
import { ComparisonRowsTable } from "./ComparisonRowsTable";
import { ComparisonToolRow } from "./ComparisonToolRow";
import { useScheduleComparisonState } from "./useScheduleComparisonState";
import "../../shared/versions/compare.css";
import "../../shared/statCards.css";

export function ScheduleComparisonPage() {
  const { comparison, tab, setTab, rows, tools } = useScheduleComparisonState();

  return (
    <ComparisonFrame
      moduleId="schedule-comparison"
      comparison={comparison}
      busyText="Comparing…"
      exportName="comparison"
      exportLabel="comparison"
      exportRows={comparisonCsv}
    >
      {(reply) => (
        <>
          <div className="stat-cards">
            {comparisonCards(reply).map((c) => (
              <StatCard key={c.label} label={c.label} value={c.value} sub={c.sub} tone={c.tone} />
            ))}
          </div>
          <Panel padding={0}>
            <div className="tabs" role="tablist">
              {COMPARE_TABS.map((t) => (
                <button
                  key={t.key}
                  type="button"
                  role="tab"
                  aria-selected={tab === t.key}
                  className={`tab${tab === t.key ? " active" : ""}`}
                  onClick={() => setTab(t.key)}
                >
                  {t.label}
                </button>
              ))}
            </div>
            <ComparisonToolRow state={tools} rows={rows.length} />
            {tab === "gantt" ? (
              <GanttComparison rows={rows} dataDate={reply.dataDateB} labelA={reply.a.label} labelB={reply.b.label} />
            ) : (
              <ComparisonRowsTable rows={rows} tab={tab} />
            )}
          </Panel>
          <Note>
            Variances are calendar days, B minus A (positive = later). Activities are matched by P6 GUID, then by Activity
            ID. Critical = total float at or below the project's critical threshold as calculated in P6. Cost and units are
            budgeted values from resource assignments and expenses.
          </Note>
        </>
      )}
    </ComparisonFrame>
  );
}

export default ScheduleComparisonPage;
