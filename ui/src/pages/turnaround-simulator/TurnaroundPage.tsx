// Turnaround Simulator: an outage window, a shift pattern for the open work, an optional limit on one
// critical resource and emergent work; the service plans it, risks it and prices the downtime.
import { useState } from "react";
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
  TabBar,
  ValueChart,
  formatNumber,
  pageState,
  VirtualTable,
  WholeWords,
} from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import "../../shared/scenario/scenario.css";
import "./turnaround.css";
import {
  ITERATION_CHOICES,
  SHIFT_PATTERNS,
  curveEyebrow,
  curveMarkers,
  curveXLabel,
  curveYLabel,
  dateTime,
  finishCurve,
  kpiCards,
  scenarioDescription,
  scenarioName,
  shiftMilestones,
  shiftTable,
  turnaroundTabs,
} from "./turnaroundModel";
import type { ShiftPattern, TurnaroundReply, TurnaroundTab } from "./turnaroundModel";
import { useTurnaroundState } from "./useTurnaroundState";

const MODULE = moduleById("turnaround-simulator");

function ShiftTable({ reply }: { reply: TurnaroundReply }) {
  // The shift whose milestones are listed below the table; a new plan lists none.
  const [open, setOpen] = useState<{ of: TurnaroundReply; start: string } | null>(null);
  const shift = open?.of === reply ? reply.shifts.find((s) => s.start === open.start) : undefined;
  return (
    <>
      <VirtualTable
        className="sc-table fit-table"
        testId="shift-table"
        rows={shiftTable(reply.shifts)}
        rowHeight={30}
        head={
          <tr>
            <th className="date">Shift (12 h)</th>
            <th className="num">Hour</th>
            <th className="keep">Working</th>
            <th className="num">Critical</th>
            <th className="num">Finishing</th>
            <th className="grow">Milestones</th>
          </tr>
        }
        renderRow={(s) => {
          const cell = shiftMilestones(s.milestones);
          return (
            <tr key={s.start}>
              <td className="date">{dateTime(s.start)}</td>
              <td className="num">{s.hour}</td>
              <td>
                <span className="ta-bar">
                  <span className="ta-bar-fill" style={{ width: `${(s.share * 100).toFixed(1)}%` }} />
                </span>{" "}
                {s.working}
              </td>
              <td className="num" style={{ color: s.critical > 0 ? "var(--bad)" : undefined }}>
                {s.critical}
              </td>
              <td className="num">{s.finishing}</td>
              <td className="give">
                <div className="ta-milestones">
                  <span className="ta-milestone-list" title={s.milestones.join(", ")}>
                    {cell.text}
                  </span>
                  {cell.more > 0 && (
                    <button
                      type="button"
                      className="btn small"
                      aria-expanded={shift?.start === s.start}
                      title={`List the ${s.milestones.length} milestones of this shift below the table`}
                      onClick={() => setOpen(shift?.start === s.start ? null : { of: reply, start: s.start })}
                    >
                      {`${cell.more} more`}
                    </button>
                  )}
                </div>
              </td>
            </tr>
          );
        }}
      />
      {shift && (
        <div className="ta-shift-milestones" data-testid="shift-milestones">
          <div className="row gap">
            <b>
              {`Milestones finishing in the shift from `}
              <span className="date">{dateTime(shift.start)}</span>
              {` (${shift.milestones.length})`}
            </b>
            <button type="button" className="btn small" onClick={() => setOpen(null)}>
              Close
            </button>
          </div>
          <ul>
            {shift.milestones.map((m, i) => (
              <li key={i}>
                <WholeWords>{m}</WholeWords>
              </li>
            ))}
          </ul>
        </div>
      )}
    </>
  );
}

function PhaseTable({ reply }: { reply: TurnaroundReply }) {
  return (
    <div className="scroll-box" style={{ maxHeight: 440 }}>
    <table className="sc-table" data-testid="phase-table">
      <thead>
        <tr>
          <th>Top-level WBS</th>
          <th>Start</th>
          <th>Finish</th>
          <th className="num">Hours</th>
          <th className="num">Activities</th>
          <th className="num">Critical</th>
        </tr>
      </thead>
      <tbody>
        {reply.phases.map((p) => (
          <tr key={p.wbs}>
            <td>
              <b className="ident">{p.wbs}</b>
            </td>
            <td className="date">{dateTime(p.start)}</td>
            <td className="date">{dateTime(p.finish)}</td>
            <td className="num">{formatNumber(p.hours, 0)}</td>
            <td className="num">{p.activities}</td>
            <td className="num">{p.critical}</td>
          </tr>
        ))}
      </tbody>
    </table>
    </div>
  );
}

function MilestoneTable({ reply }: { reply: TurnaroundReply }) {
  return (
    <div className="scroll-box" style={{ maxHeight: 440 }}>
    <table className="sc-table" data-testid="milestone-table">
      <thead>
        <tr>
          <th>Milestone</th>
          <th>Date</th>
          <th className="num">Hours from start</th>
        </tr>
      </thead>
      <tbody>
        {reply.milestones.map((m) => (
          <tr key={m.code}>
            <td>
              <b className="ident">{m.code}</b> {m.name}
            </td>
            <td className="date">{dateTime(m.date)}</td>
            <td className="num">{formatNumber(m.hoursFromStart, 0)}</td>
          </tr>
        ))}
      </tbody>
    </table>
    </div>
  );
}

function Result({ reply, tab, onTab }: { reply: TurnaroundReply; tab: TurnaroundTab; onTab: (t: TurnaroundTab) => void }) {
  return (
    <>
      <div className="sc-cards" data-testid="turnaround-cards">
        {kpiCards(reply).map((c) => (
          <StatCard key={c.label} label={c.label} value={c.value} sub={c.sub} tone={c.tone} />
        ))}
      </div>
      {reply.levelling && (
        <Panel title="Critical resource">
          <div data-testid="levelling">{reply.levelling}</div>
        </Panel>
      )}
      {reply.risked && (
        <Panel title="Chance of finishing by" eyebrow={curveEyebrow(reply.risked)}>
          <div data-testid="finish-curve">
            <ValueChart series={[finishCurve(reply.risked)]} markers={curveMarkers(reply)} xFormat={curveXLabel} yFormat={curveYLabel} xTime="hours" />
          </div>
        </Panel>
      )}
      <TabBar tabs={turnaroundTabs(reply)} current={tab} onChange={onTab} />
      {tab === "impact" ? (
        <>
          <EngineBaseWarning result={reply.result} />
          <ScenarioKpis result={reply.result} />
          <ScenarioResultTabs result={reply.result} />
        </>
      ) : (
        <Panel>
          {tab === "shifts" && <ShiftTable reply={reply} />}
          {tab === "phases" && <PhaseTable reply={reply} />}
          {tab === "milestones" && <MilestoneTable reply={reply} />}
        </Panel>
      )}
      {reply.warnings.map((w, i) => (
        <div key={i} className="muted small ta-warning">
          ⚠ {w}
        </div>
      ))}
      <Note>
        Hours are elapsed hours from the window start. Lost production = outage hours × the value you enter; expected overrun loss averages the overrun beyond
        breaker-out across the simulated outcomes. Nothing is written to P6.
      </Note>
    </>
  );
}

export default function TurnaroundPage() {
  const {
    selection, context, contextError, settings, reply, replyBase, error, running, tab, setTab,
    set, setCritical, setEmergent, setSpread, setUncertaintyOn, simulate, exportCsv,
  } = useTurnaroundState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <>
            <button type="button" className="btn primary" disabled={running || !context} onClick={() => void simulate()}>
              {running ? "Simulating…" : "Simulate outage"}
            </button>
            {reply && (
              <SaveAsScenario
                edits={reply.edits}
                baseScenarioId={replyBase}
                defaultName={scenarioName(reply)}
                description={scenarioDescription(reply)}
              />
            )}
            <button type="button" className="btn" disabled={!reply} onClick={exportCsv}>
              CSV
            </button>
          </>
        )
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  const critical = settings.critical;
  const emergent = settings.emergent;
  return (
    <div className="page-stack">
      {header}
      {(contextError || error) && <ErrorBox error={error ?? contextError ?? ""} />}
      {!context ? (
        !contextError && <Loading label="Calculating the base schedule…" />
      ) : (
        <div className="sc-columns">
          <div className="sc-column">
            <Panel title="Outage window">
              <div className="sc-form">
                <label>
                  Breaker-in / start
                  <input
                    className="form-control"
                    type="datetime-local"
                    value={settings.windowStart}
                    onChange={(e) => set({ windowStart: e.target.value })}
                  />
                </label>
                <label>
                  Breaker-out / handover
                  <input className="form-control" type="datetime-local" value={settings.windowEnd} onChange={(e) => set({ windowEnd: e.target.value })} />
                </label>
                <label>
                  Lost production per hour of outage
                  <input
                    className="form-control"
                    inputMode="decimal"
                    placeholder="optional"
                    value={settings.productionLossPerHour}
                    onChange={(e) => set({ productionLossPerHour: e.target.value })}
                  />
                </label>
                <div className="ta-field">
                  <span className="small">Simulate on</span>
                  <BaseScenarioSelect value={settings.scenarioId} onChange={(scenarioId) => set({ scenarioId })} />
                </div>
              </div>
            </Panel>
            <Panel title="Shift pattern">
              <div className="sc-form">
                <select
                  className="form-control"
                  aria-label="Shift pattern"
                  value={settings.shift}
                  onChange={(e) => set({ shift: e.target.value as ShiftPattern })}
                >
                  {SHIFT_PATTERNS.map((p) => (
                    <option key={p.value} value={p.value}>
                      {p.label}
                    </option>
                  ))}
                </select>
                <Note>Applied to every calendar used by open work. Durations stay in working hours, as in P6.</Note>
              </div>
            </Panel>
            <Panel title="Critical resource (crane, crew, specialist)">
              <div className="sc-form">
                <label className="ta-tick">
                  <input type="checkbox" checked={critical.on} onChange={(e) => setCritical({ on: e.target.checked })} /> Limit a resource and re-sequence
                </label>
                {critical.on && (
                  <div className="row gap-s">
                    <select
                      className="form-control"
                      aria-label="Critical resource"
                      value={critical.resourceId ?? ""}
                      onChange={(e) => setCritical({ resourceId: e.target.value === "" ? null : Number(e.target.value) })}
                    >
                      <option value="">Choose resource…</option>
                      {context.resources.map((r) => (
                        <option key={r.id} value={r.id}>{`${r.code} ${r.name}`}</option>
                      ))}
                    </select>
                    <input
                      className="form-control"
                      aria-label="Limit per day"
                      inputMode="decimal"
                      placeholder="units/day"
                      value={critical.limitPerDay}
                      onChange={(e) => setCritical({ limitPerDay: e.target.value })}
                    />
                  </div>
                )}
              </div>
            </Panel>
            <Panel title="Emergent (discovery) work">
              <div className="sc-form">
                <label className="ta-tick">
                  <input type="checkbox" checked={emergent.on} onChange={(e) => setEmergent({ on: e.target.checked })} /> Inspections may find extra work
                </label>
                {emergent.on && (
                  <>
                    <div className="small">Activities that may grow</div>
                    <ScopePicker context={context} scope={emergent.scope} onChange={(scope) => setEmergent({ scope })} />
                    <div className="ta-numbers">
                      {(
                        [
                          ["Chance %", "probabilityPct"],
                          ["Min +%", "minPct"],
                          ["ML +%", "mlPct"],
                          ["Max +%", "maxPct"],
                        ] as const
                      ).map(([label, key]) => (
                        <label key={key}>
                          {label}
                          <input className="form-control" type="number" value={emergent[key]} onChange={(e) => setEmergent({ [key]: e.target.value })} />
                        </label>
                      ))}
                    </div>
                  </>
                )}
                <label className="ta-tick">
                  <input
                    type="checkbox"
                    checked={settings.uncertainty.on}
                    onChange={(e) => setUncertaintyOn(e.target.checked)}
                  />{" "}
                  Duration uncertainty on all work (min / ML / max %)
                </label>
                {settings.uncertainty.on && (
                  <div className="ta-numbers">
                    {(["Min %", "ML %", "Max %"] as const).map((label, i) => (
                      <input
                        key={label}
                        className="form-control"
                        type="number"
                        aria-label={`Uncertainty ${label}`}
                        value={settings.uncertainty.pct[i]}
                        onChange={(e) => setSpread(i, e.target.value)}
                      />
                    ))}
                  </div>
                )}
                <label>
                  Iterations
                  <select className="form-control" value={settings.iterations} onChange={(e) => set({ iterations: Number(e.target.value) })}>
                    {ITERATION_CHOICES.map((n) => (
                      <option key={n} value={n}>
                        {n}
                      </option>
                    ))}
                  </select>
                </label>
              </div>
            </Panel>
          </div>
          <div className="sc-column">
            {reply ? (
              <Result reply={reply} tab={tab} onTab={setTab} />
            ) : (
              <EmptyState
                icon="Factory"
                title="Simulate the outage"
                text="Norvo applies the shift pattern and resource limit, recalculates the network in hours, then runs a Monte Carlo with emergent work to show the chance of handing back on time and the production at stake."
              />
            )}
          </div>
        </div>
      )}
    </div>
  );
}
