import { Fragment } from "react";
import type { ReactNode } from "react";
import { dateRuns } from "./dateRuns";

/** A running text whose dates stay on one line each; anything but a text is drawn as it is. */
export function DatedText({ children }: { children: ReactNode }) {
  if (typeof children !== "string") return <>{children}</>;
  const runs = dateRuns(children);
  if (!runs.some((r) => r.date)) return <>{children}</>;
  return (
    <>
      {runs.map((r, i) =>
        r.date ? (
          <span key={i} className="date">
            {r.text}
          </span>
        ) : (
          <Fragment key={i}>{r.text}</Fragment>
        ),
      )}
    </>
  );
}
