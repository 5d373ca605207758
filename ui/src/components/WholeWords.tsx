import { Fragment } from "react";
import type { ReactNode } from "react";
import { wholeWordRuns } from "./wholeWords";

/**
 * A running text that breaks only at its spaces: its dates and its IDs (any word with a hyphen) each
 * stay on one line. Anything but a text is drawn as it is.
 */
export function WholeWords({ children }: { children: ReactNode }) {
  if (typeof children !== "string") return <>{children}</>;
  const runs = wholeWordRuns(children);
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
