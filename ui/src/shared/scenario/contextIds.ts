// The IDs a project's running texts may hold, so that a page keeps each of them on one line.
import type { ScenarioContext } from "../../engine/scenarioTypes";

const idsByContext = new WeakMap<ScenarioContext, ReadonlySet<string>>();

/** The activity, WBS and resource IDs of a project's context, made once per context. */
export function contextIds(context: ScenarioContext): ReadonlySet<string> {
  let ids = idsByContext.get(context);
  if (!ids) {
    ids = new Set([...context.activities.map((a) => a.code), ...context.wbs.map((w) => w.code), ...context.resources.map((r) => r.code)]);
    idsByContext.set(context, ids);
  }
  return ids;
}
