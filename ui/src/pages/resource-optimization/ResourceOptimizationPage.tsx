// Resource Optimization: weekly demand against capacity per resource, own limits, and levelling or
// smoothing by delaying activities; the delays can be saved as a scenario.
import { moduleById } from "../../catalogue/modules";
import {
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  SaveAsScenario,
  StatCard,
  VirtualTable,
  formatDate,
  formatNumber,
  formatSigned,
  pageState,
} from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import { placeLabel, ticksDecimals } from "../../components/axisTicks";
import {
  histogram,
  histogramGrid,
  histogramTicks,
  kindLabel,
  limitInForce,
  overloadedTotal,
  scenarioDescription,
  scenarioName,
} from "./resourceModel";
import type { ResourceProfile } from "./resourceModel";
import { useResourceOptimizationState } from "./useResourceOptimizationState";
import { DatedText } from "../../components/DatedText";
import "./resourceOptimization.css";

const MODULE = moduleById("resource-optimization");

function Histogram({ resource, after, periods }: { resource: ResourceProfile; after: ResourceProfile | null; periods: string[] }) {
  const h = histogram(resource, after);
  const W = 720, H = 220, L = 56, B = 28;
  const n = Math.max(1, periods.length);
  const grid = histogramGrid(h.max);
  const top = grid[grid.length - 1];
  const decimals = ticksDecimals(grid);
  const sx = (x: number) => L + (x / n) * (W - L - 8);
  const sy = (y: number) => H - B - (y / top) * (H - B - 10);
  const line = (pts: [number, number][]) => pts.map(([x, y], i) => `${i ? "L" : "M"}${sx(x).toFixed(1)},${sy(y).toFixed(1)}`).join(" ");
  return (
    <div>
      <svg viewBox={`0 0 ${W} ${H}`} width="100%" role="img" aria-label="Resource histogram">
        {grid.map((v) => (
          <g key={v}>
            <line x1={L} x2={W - 8} y1={sy(v)} y2={sy(v)} stroke="var(--border)" />
            <text x={L - 6} y={sy(v) + 4} textAnchor="end" fontSize="11" fill="var(--muted)">
              {formatNumber(v, decimals)}
            </text>
          </g>
        ))}
        {h.bars.map((b) => (
          <rect key={b.x} x={sx(b.x) + 1} width={Math.max(1, sx(b.x + 1) - sx(b.x) - 2)} y={sy(b.height)} height={sy(0) - sy(b.height)} fill="var(--accent)">
            <title>{`${formatDate(periods[b.x])}: ${formatNumber(b.value, 1)}`}</title>
          </rect>
        ))}
        {h.capacity && <path d={line(h.capacity)} fill="none" stroke="var(--bad)" strokeDasharray="5 4" strokeWidth="2" />}
        {h.after && <path d={line(h.after)} fill="none" stroke="var(--ok)" strokeWidth="2" />}
        {histogramTicks(periods).map((t) => {
          const text = formatDate(t.date);
          const at = placeLabel(sx(t.x), text, 2, W - 2, 11);
          return (
            <text key={t.date} x={at.x} y={H - 8} textAnchor={at.anchor} fontSize="11" fill="var(--muted)">
              {text}
            </text>
          );
        })}
      </svg>
      <div className="muted small">
        ■ Demand per week (units){h.capacity ? " · - - Capacity per week" : ""}
        {h.after ? " · — Demand after levelling" : ""}
      </div>
    </div>
  );
}

export default function ResourceOptimizationPage() {
  const {
    selection, limits, setLimits, ticked, setTicked, withinFloat, setWithinFloat, neverMove, setNeverMove,
    baseScenario, setBaseScenario, selected, setSelected, loading, reply, replyBase, error, running, tab, setTab,
    results, sent, anyLimit, level, exportCsv,
  } = useResourceOptimizationState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={running || !anyLimit} onClick={() => void level()}>
            {running ? "Levelling…" : "Level resources"}
          </button>
          {reply && (
            <SaveAsScenario
              edits={reply.edits}
              baseScenarioId={replyBase}
              defaultName={scenarioName(withinFloat)}
              description={scenarioDescription(reply)}
            />
          )}
          <button className="btn" disabled={!loading} onClick={exportCsv}>
            CSV
          </button>
        </>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  const chosen = loading?.resources.find((r) => r.id === selected) ?? null;
  const chosenAfter = reply?.after.resources.find((r) => r.id === selected) ?? null;
  const afterOver = overloadedTotal(reply?.after);

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      {!loading ? (
        <Loading label="Calculating resource loading…" />
      ) : loading.resources.length === 0 ? (
        <EmptyState
          title="No resource assignments with remaining units"
          text="Assign resources with budgeted units to activities in P6, then refresh. Norvo spreads remaining units over each activity’s remaining working time."
        />
      ) : (
        <>
          <Panel title="Resources" eyebrow="Bottlenecks first — click a row for its histogram">
            <VirtualTable
              testId="resource-table"
              className="grid ro-resources"
              rows={loading.resources}
              rowHeight={34}
              maxHeight={360}
              head={
                <tr>
                  <th title="Level this resource">Level</th>
                  <th>Resource</th>
                  <th className="num">Activities</th>
                  <th className="num">Remaining units</th>
                  <th className="num">P6 limit / day</th>
                  <th className="num">Your limit / day</th>
                  <th className="num">Peak / day</th>
                  <th className="num">Over-allocated days</th>
                </tr>
              }
              renderRow={(r) => (
                  <tr key={r.id} className={r.id === selected ? "selected" : undefined} onClick={() => setSelected(r.id)}>
                    <td onClick={(e) => e.stopPropagation()}>
                      <input
                        type="checkbox"
                        aria-label={`Level ${r.code}`}
                        disabled={limitInForce(r, sent) === null}
                        checked={ticked.has(r.id)}
                        onChange={(e) =>
                          setTicked((t) => {
                            const next = new Set(t);
                            if (e.target.checked) next.add(r.id);
                            else next.delete(r.id);
                            return next;
                          })
                        }
                      />
                    </td>
                    <td title={`${r.code} ${r.name}`}>
                      <b className="ident">{r.code}</b> {r.name} <span className="muted small">{kindLabel(r.kind)}</span>
                    </td>
                    <td className="num">{r.activities}</td>
                    <td className="num">{formatNumber(r.remainingUnits, 0)}</td>
                    <td className="num">{formatNumber(r.p6LimitPerDay, 1)}</td>
                    <td className="num" onClick={(e) => e.stopPropagation()}>
                      <input
                        className="input num ro-limit"
                        aria-label={`Limit of ${r.code}`}
                        placeholder="—"
                        value={limits[r.id] ?? ""}
                        onChange={(e) => setLimits((l) => ({ ...l, [r.id]: e.target.value }))}
                      />
                    </td>
                    <td className="num">{formatNumber(r.peakPerDay, 1)}</td>
                    <td className="num" style={{ fontWeight: 700, color: r.overloadedDays > 0 ? "var(--bad)" : undefined }}>
                      {r.overloadedDays}
                    </td>
                  </tr>
              )}
            />
          </Panel>
          <Panel title="Levelling options">
            <div>
              Simulate on <BaseScenarioSelect value={baseScenario} onChange={setBaseScenario} />
            </div>
            <label>
              <input type="radio" checked={!withinFloat} onChange={() => setWithinFloat(false)} /> Level — the finish may move
            </label>{" "}
            <label>
              <input type="radio" checked={withinFloat} onChange={() => setWithinFloat(true)} /> Smooth — only within float
            </label>
            <div>
              <label>
                Never move (Activity IDs){" "}
                <input className="input" placeholder="e.g. A1000, A1010" value={neverMove} onChange={(e) => setNeverMove(e.target.value)} />
              </label>
            </div>
            <Note>
              Tick resources to level (none ticked = every resource with a limit). Limits come from P6 max units/hour × working hours, or your own
              units per working day. Started activities and activities with hard constraints are never moved; delays become “start on or after”
              constraints.
            </Note>
          </Panel>
          {chosen && (
            <Panel
              title={
                <>
                  <span className="ident">{chosen.code}</span> — {chosen.name}
                </>
              }
              eyebrow={<DatedText>{`peak ${formatNumber(chosen.peakPerDay, 1)} / day on ${formatDate(chosen.peakDate)} · ${chosen.overloadedDays} over-allocated days · excess ${formatNumber(chosen.excessUnits, 0)} units`}</DatedText>}
            >
              <Histogram resource={chosen} after={chosenAfter} periods={loading.periods} />
            </Panel>
          )}
          {reply && (
            <section className="page-stack" ref={results} data-testid="levelling-results">
              <EngineBaseWarning result={reply.result} />
              <div className="sc-cards">
                <StatCard
                  label="Finish change"
                  value={`${formatSigned(reply.result.finishDeltaDays)} d`}
                  sub={`${formatDate(reply.result.baseFinish)} → ${formatDate(reply.result.scenarioFinish)}`}
                  tone={(reply.result.finishDeltaDays ?? 0) > 0.01 ? "bad" : "ok"}
                />
                <StatCard label="Activities delayed" value={reply.delays.length} sub={`${reply.iterations} iterations · ${formatNumber(reply.elapsedMs, 0)} ms`} />
                <StatCard
                  label="Over-allocated days"
                  value={`${overloadedTotal(reply.before)} → ${afterOver}`}
                  sub="all resources with a limit"
                  tone={afterOver > 0 ? "warn" : "ok"}
                />
                <StatCard
                  label="Unresolved conflicts"
                  value={formatNumber(reply.unresolvedCount)}
                  sub={reply.unresolved[0] ?? "none"}
                  tone={reply.unresolvedCount > 0 ? "warn" : undefined}
                />
              </div>
              <div className="tabs" role="tablist">
                <button type="button" role="tab" aria-selected={tab === "delays"} className={`tab${tab === "delays" ? " active" : ""}`} onClick={() => setTab("delays")}>
                  Delayed activities ({reply.delays.length})
                </button>
                <button type="button" role="tab" aria-selected={tab === "impact"} className={`tab${tab === "impact" ? " active" : ""}`} onClick={() => setTab("impact")}>
                  Schedule impact
                </button>
              </div>
              {tab === "delays" ? (
                <Panel>
                  <VirtualTable
                    testId="delay-table"
                    className="grid ro-delays"
                    rows={reply.delays}
                    rowHeight={28}
                    maxHeight={360}
                    head={
                      <tr>
                        <th>Activity</th>
                        <th>Resource</th>
                        <th className="date">Was starting</th>
                        <th className="date">Now starts</th>
                        <th className="num">Delay (d)</th>
                        <th className="num">Float before (d)</th>
                      </tr>
                    }
                    renderRow={(d) => (
                        <tr key={d.code}>
                          <td title={`${d.code} ${d.name}`}>
                            <b className="ident">{d.code}</b> {d.name}
                          </td>
                          <td className="ident" title={d.resource}>
                            {d.resource}
                          </td>
                          <td className="date">{formatDate(d.from)}</td>
                          <td className="date">{formatDate(d.to)}</td>
                          <td className="num">{formatNumber(d.delayDays, 1)}</td>
                          <td className="num">{formatNumber(d.floatBeforeDays, 1)}</td>
                        </tr>
                    )}
                  />
                  {reply.unresolved.map((u) => (
                    <div key={u} style={{ color: "var(--warn)" }}>
                      ⚠ {u}
                    </div>
                  ))}
                </Panel>
              ) : (
                <>
                  <ScenarioKpis result={reply.result} />
                  <ScenarioResultTabs result={reply.result} />
                </>
              )}
            </section>
          )}
          <Note>
            Levelling is a priority heuristic (most float moves first) at daily resolution; it is not P6’s leveller and results can differ. Nothing is
            written to P6 — save the result as a scenario to review it.
          </Note>
        </>
      )}
    </div>
  );
}
