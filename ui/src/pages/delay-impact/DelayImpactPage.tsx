// Delay Impact Simulator: delay events with the changes they caused, each measured alone, in order and
// all together by the service's delay analysis.
import { X } from "lucide-react";
import { moduleById } from "../../catalogue/modules";
import {
  counted,
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  StatCard,
  TabBar,
  deltaTone,
  formatDate,
  formatNumber,
  formatSigned,
  pageState,
} from "../../components";
import { EditForm } from "../../shared/scenario/EditForm";
import { EditList } from "../../shared/scenario/EditList";
import { ScenarioBar } from "../../shared/scenario/ScenarioBar";
import { EngineBaseWarning, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import {
  editsOf,
  exposure,
  interactionText,
  newDelayEvent,
  orphanEdits,
  removeEvent,
  replaceGroup,
} from "./delayModel";
import { moved } from "../../shared/scenario/scenarioModel";
import { DELAY_RESPONSIBILITY } from "../../engine/scenarioTypes";
import type { DelayEvent, DelayReply, OpName } from "../../engine/scenarioTypes";
import { useDelayImpactState } from "./useDelayImpactState";
import type { Tab } from "./useDelayImpactState";
import "../../shared/scenario/scenario.css";
import "./delayImpact.css";

const MODULE = moduleById("delay-impact");
const OPS: OpName[] = ["duration", "fragnet", "constraint", "addRelationship", "modifyRelationship", "bulkDuration"];

const Signed = ({ v, bold = false }: { v: number | null | undefined; bold?: boolean }) => (
  <td className="num" style={{ color: deltaTone(v), fontWeight: bold ? 700 : undefined }}>
    {formatSigned(v)}
  </td>
);

export default function DelayImpactPage() {
  const {
    selection, context, contextError, list, working, setWorking, setSelected, reply, setReply, running, error,
    cost, setCost, tab, setTab, events, chosen, hasChanges, perDay, defaultActivity, update, setEvents, run, save, exportCsv,
  } = useDelayImpactState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <ScenarioBar
            module="delay-impact"
            working={working}
            setWorking={setWorking}
            list={list}
            texts={{ picker: "Saved analysis", unsaved: "Unsaved analysis", name: "Analysis name" }}
            run={{ label: running ? "Analysing…" : "Run analysis", disabled: running || !hasChanges, onClick: () => void run(false) }}
            save={{ disabled: !hasChanges, onSave: (asNew) => void save(asNew) }}
            record={{ disabled: !reply || running, onClick: () => void run(true) }}
            csv={{ disabled: !reply, onClick: () => void exportCsv() }}
            onPick={() => setReply(null)}
            onStartOver={() => {
              setReply(null);
              setSelected(null);
            }}
          />
        )
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  const orphans = orphanEdits(working.edits, events);
  const outcomes = reply?.combined.outcomes;
  return (
    <div className="page-stack">
      {header}
      {(contextError || error) && <ErrorBox error={contextError ?? error ?? ""} />}
      {!context && !contextError ? (
        <Loading label="Calculating the base schedule…" />
      ) : (
        <div className="sc-columns di-columns">
          <div className="sc-column">
            <Panel
              title={`Delay events (${events.length})`}
              actions={
                <button
                  type="button"
                  className="btn small"
                  onClick={() => {
                    const e = newDelayEvent(events.length);
                    setEvents([...events, e]);
                    setSelected(e.id);
                  }}
                >
                  + Event
                </button>
              }
            >
              {events.length === 0 && (
                <p className="muted">
                  Add a delay event (e.g. late design approval, weather, late delivery), then add the delays it caused: extra days on activities
                  or a new delay activity inserted into the logic.
                </p>
              )}
              <div className="sc-form">
                {events.map((ev, i) => {
                  const count = editsOf(working.edits, ev.id).length;
                  const set = (part: Partial<DelayEvent>) => setEvents(events.map((x) => (x.id === ev.id ? { ...x, ...part } : x)));
                  return (
                    <div key={ev.id} className={`sc-event${chosen?.id === ev.id ? " selected" : ""}`} data-event={ev.id} onClick={() => setSelected(ev.id)}>
                      <div className="row gap-s di-event-head">
                        <input type="checkbox" title="Include in analysis" aria-label="Include in analysis" checked={ev.enabled} onChange={() => set({ enabled: !ev.enabled })} />
                        <span>{i + 1}.</span>
                        <input className="form-control di-event-name" aria-label="Event name" value={ev.name} onChange={(e) => set({ name: e.target.value })} />
                        <button type="button" className="btn small" disabled={i === 0} onClick={() => setEvents(moved(events, i, -1))}>
                          Earlier
                        </button>
                        <button type="button" className="btn small" disabled={i === events.length - 1} onClick={() => setEvents(moved(events, i, 1))}>
                          Later
                        </button>
                        <button
                          type="button"
                          className="btn small"
                          title="Remove event and its changes"
                          aria-label="Remove event and its changes"
                          onClick={() => {
                            const next = removeEvent(working.edits, events, ev.id);
                            update(next.edits, next.events);
                          }}
                        >
                          <X size={12} />
                        </button>
                      </div>
                      <div className="row gap-s di-event-line">
                        <select className="form-control" aria-label="Responsible party" value={ev.party} onChange={(e) => set({ party: e.target.value })}>
                          {DELAY_RESPONSIBILITY.map((p) => (
                            <option key={p}>{p}</option>
                          ))}
                        </select>
                        <input
                          className="form-control"
                          type="date"
                          title="Event date (for the record)"
                          aria-label="Event date"
                          value={ev.date ?? ""}
                          onChange={(e) => set({ date: e.target.value === "" ? null : e.target.value })}
                        />
                        <span className="muted small">{`${count} ${count === 1 ? "change" : "changes"}`}</span>
                      </div>
                      {chosen?.id === ev.id && (
                        <EditList
                          context={context}
                          edits={editsOf(working.edits, ev.id)}
                          outcomes={outcomes}
                          onChange={(next) => update(replaceGroup(working.edits, (e) => e.event === ev.id, next))}
                        />
                      )}
                    </div>
                  );
                })}
              </div>
            </Panel>
            {chosen && (
              <Panel title={`Add a delay to “${chosen.name}”`}>
                <EditForm
                  context={context}
                  ops={OPS}
                  defaultActivity={defaultActivity}
                  eventId={chosen.id}
                  onAdd={(e) => update([...working.edits, e])}
                />
              </Panel>
            )}
            {orphans.length > 0 && (
              <Panel title={`Changes without an event (${orphans.length})`}>
                <EditList
                  context={context}
                  edits={orphans}
                  outcomes={outcomes}
                  events={events}
                  onChange={(next) => {
                    const ids = new Set(orphans.map((o) => o.id));
                    update(replaceGroup(working.edits, (e) => ids.has(e.id), next));
                  }}
                />
              </Panel>
            )}
            <Note>
              Event order matters for the incremental column: each event is added on top of the ones listed before it (time-impact style).
              Isolated = that event alone on the unchanged schedule.
            </Note>
          </div>
          <div className="sc-column">
            {!reply ? (
              hasChanges ? (
                <EmptyState title="Run the analysis" text="Press Run analysis to measure each event alone, in sequence and combined." />
              ) : (
                <EmptyState
                  title="No delays yet"
                  text="Create delay events on the left and give each one or more delays. Norvo recalculates the network for each event alone, cumulatively in order, and for all events together."
                />
              )
            ) : (
              <DelayResult reply={reply} perDay={perDay} cost={cost} setCost={setCost} tab={tab} setTab={setTab} />
            )}
          </div>
        </div>
      )}
    </div>
  );
}

function DelayResult({
  reply,
  perDay,
  cost,
  setCost,
  tab,
  setTab,
}: {
  reply: DelayReply;
  perDay: number | null;
  cost: string;
  setCost: (v: string) => void;
  tab: Tab;
  setTab: (t: Tab) => void;
}) {
  const combined = reply.combinedDays ?? null;
  const tone = combined !== null && combined > 0.01 ? "bad" : undefined;
  const money = (d: number | null | undefined) => formatNumber(exposure(d, perDay), 0);
  return (
    <>
      <EngineBaseWarning result={reply} />
      <div className="sc-cards">
        <StatCard label="Base finish (engine)" value={formatDate(reply.baseFinish)} sub={`P6: ${formatDate(reply.p6Finish)}`} />
        <StatCard label="Finish with all delays" value={formatDate(reply.combinedFinish)} tone={tone} />
        <StatCard
          label="Combined impact"
          value={`${formatSigned(combined)} d`}
          sub={perDay !== null ? `exposure ${money(combined)}` : "calendar days"}
          tone={tone}
        />
        <StatCard
          label="Sum of isolated impacts"
          value={`${formatNumber(reply.sumIsolatedDays, 1)} d`}
          sub={interactionText(reply.interactionDays)}
          tooltip="Combined minus the sum of isolated impacts. Negative: events delay parallel paths, so they partly overlap (concurrency). Positive: events compound."
        />
        <StatCard
          label="By responsible party"
          value={
            <div className="small">
              {Object.entries(reply.byParty).map(([party, days]) => (
                <div key={party}>
                  {party} <span style={{ color: deltaTone(days) }}>{`${formatNumber(days, 1)}d`}</span>
                </div>
              ))}
            </div>
          }
          sub="isolated impacts"
        />
      </div>
      <Panel padding={0}>
        <div className="row gap" style={{ justifyContent: "space-between" }}>
          <TabBar<Tab>
            tabs={[
              { id: "events", label: "Event impacts" },
              { id: "milestones", label: `Milestones (${reply.milestones.length})` },
              { id: "propagation", label: "Propagation (all events)" },
            ]}
            current={tab}
            onChange={setTab}
          />
          <div className="row gap pad">
            <input className="form-control" aria-label="Cost per day of delay" placeholder="optional" value={cost} onChange={(e) => setCost(e.target.value)} />
            <span className="muted small">{`${counted(reply.runs, "recalculation")} in ${formatNumber(reply.elapsedMs, 0)} ms`}</span>
          </div>
        </div>
        {tab === "events" && (
          <div className="scroll-box" style={{ maxHeight: 480 }}>
          <table className="sc-table di-table" aria-label="Event impacts">
            <thead>
              <tr>
                <th>#</th>
                <th>Event</th>
                <th>Party</th>
                <th className="num" title="Days of delay put into the network">Delay input</th>
                <th className="num" title="Lowest total float of the affected activities before the event">Float available</th>
                <th className="num" title="Project finish movement with this event alone">Isolated</th>
                <th className="num" title="Finish movement added on top of the earlier events">Incremental</th>
                <th className="num">Cumulative</th>
                <th className="num" title="Delay input not reaching the finish (absorbed by float)">Absorbed</th>
                <th className="num">Milestones delayed</th>
                {perDay !== null && <th className="num">Exposure</th>}
                <th>Notes</th>
              </tr>
            </thead>
            <tbody>
              {reply.events.map((e, i) => (
                <tr key={`${e.id}-${i}`}>
                  <td>{i + 1}</td>
                  <td className="di-wraps">
                    <b>{e.name}</b>
                  </td>
                  <td>{e.party}</td>
                  <td className="num">{formatNumber(e.inputDays, 1)}</td>
                  <td className="num">{formatNumber(e.availableFloatDays, 1)}</td>
                  <Signed v={e.isolatedDays} bold />
                  <Signed v={e.incrementalDays} />
                  <td className="num">{formatSigned(e.cumulativeDays)}</td>
                  <td className="num">{formatNumber(e.absorbedDays, 1)}</td>
                  <td className="num">{e.milestonesDelayed}</td>
                  {perDay !== null && <td className="num">{money(e.isolatedDays)}</td>}
                  <td>
                    {e.criticalAfter && <span className="small-chip">on critical path</span>}
                    {e.edits === 0 && <span className="muted">no changes</span>}
                    {e.failed.map((f, j) => (
                      <div key={j} className="sc-outcome-bad">{`✗ ${f}`}</div>
                    ))}
                  </td>
                </tr>
              ))}
              <tr>
                <td />
                <td colSpan={4}>
                  <b>All events combined</b>
                </td>
                <Signed v={combined} bold />
                <td colSpan={4} />
                {perDay !== null && <td className="num">{money(combined)}</td>}
                <td>{reply.ungroupedEdits > 0 ? `includes ${reply.ungroupedEdits} change(s) without an event` : ""}</td>
              </tr>
            </tbody>
          </table>
          </div>
        )}
        {tab === "milestones" &&
          (reply.milestones.length === 0 ? (
            <p className="muted pad">This project has no open milestones; see Event impacts for the project finish.</p>
          ) : (
            <div className="scroll-box" style={{ maxHeight: 480 }}>
            <table className="sc-table di-table">
              <thead>
                <tr>
                  <th>Milestone</th>
                  <th>Base</th>
                  <th>With all delays</th>
                  <th className="num">Combined Δ</th>
                  {reply.events.map((e, i) => (
                    <th key={`${e.id}-${i}`} className="num di-wraps">
                      {e.name}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {reply.milestones.map((m) => (
                  <tr key={m.code}>
                    <td>
                      <b className="ident">{m.code}</b> {m.name}
                    </td>
                    <td className="date">{formatDate(m.base)}</td>
                    <td className="date">{formatDate(m.combined)}</td>
                    <Signed v={m.combinedDays} bold />
                    {reply.events.map((e, i) => {
                      const d = m.byEvent[e.id];
                      return (
                        <td key={`${e.id}-${i}`} className="num" style={{ color: deltaTone(d) }}>
                          {d ? formatSigned(d) : "—"}
                        </td>
                      );
                    })}
                  </tr>
                ))}
              </tbody>
            </table>
            </div>
          ))}
        {tab === "propagation" && <ScenarioResultTabs result={reply.combined} />}
      </Panel>
      <Note>
        Impacts are project-finish movements in calendar days, engine-to-engine. This is a prospective what-if analysis on the current schedule;
        it is not a forensic delay analysis and does not apportion entitlement.
      </Note>
    </>
  );
}
