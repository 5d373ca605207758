import { Fragment } from "react";
import { DatedText } from "../../components/DatedText";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import { contextIds, identRuns } from "./identRuns";

/** A running text whose IDs (those of the project's context) and dates stay on one line each. */
export function IdentText({ children, context }: { children: string; context: ScenarioContext | null }) {
  const runs = context ? identRuns(children, contextIds(context)) : [{ text: children, ident: false }];
  return (
    <>
      {runs.map((r, i) =>
        r.ident ? (
          <span key={i} className="ident">
            {r.text}
          </span>
        ) : (
          <Fragment key={i}>
            <DatedText>{r.text}</DatedText>
          </Fragment>
        ),
      )}
    </>
  );
}
