import { Fragment } from "react";
import type { ReactNode } from "react";
import { wholeWordRuns } from "./wholeWords";

/**
 * A running text that breaks only at its spaces: its dates and its IDs (any word with a hyphen, and the
 * IDs of `known`) each stay on one line. Anything but a text is drawn as it is.
 */
export function WholeWords({ children, known }: { children: ReactNode; known?: ReadonlySet<string> }) {
  if (typeof children !== "string") return <>{children}</>;
  const runs = wholeWordRuns(children, known);
  if (!runs.some((r) => r.kind !== "plain")) return <>{children}</>;
  return (
    <>
      {runs.map((r, i) =>
        r.kind === "plain" ? (
          <Fragment key={i}>{r.text}</Fragment>
        ) : (
          <span key={i} className={r.kind}>
            {r.text}
          </span>
        ),
      )}
    </>
  );
}
