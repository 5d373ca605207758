// The explorer's timescale over the drawn stretch of the chart: the upper line's labels (the one at
// the view's left edge kept in view) and the lower line's ticks and labels, each label whole or not
// drawn at all.
import { useMemo } from "react";
import { HEADER } from "./useExplorerGrid";
import type { ExplorerGridState } from "./useExplorerGrid";
import "./explorer.css";

export function ExplorerTimescale({ header, upperXs, lowerCut, spanW }: ExplorerGridState["timescale"]) {
  // Drawn again only when the header changes or a label comes to an edge of the pane or leaves it.
  const lowerSvg = useMemo(() => {
    const cut = new Set(lowerCut === "" ? [] : lowerCut.split(" ").map(Number));
    return header.lower.map((t) => (
      <g key={`l${t.t}`}>
        <line x1={header.x(t.t)} x2={header.x(t.t)} y1={20} y2={HEADER} stroke="var(--grid-border)" />
        {!cut.has(t.t) && (
          <text x={header.x(t.t) + 2} y={34} fontSize={9} fill="var(--header-text)">
            {t.text}
          </text>
        )}
      </g>
    ));
  }, [header, lowerCut]);
  return (
    <svg className="ex-timescale" width={Math.max(1, spanW)} height={HEADER}>
      {header.upper.map((t, i) => {
        const x = upperXs[i];
        return x === null ? null : (
          <text key={`u${t.t}`} x={x + 2} y={14} fontSize={10} fontWeight={700} fill="var(--header-text)">
            {t.text}
          </text>
        );
      })}
      {lowerSvg}
    </svg>
  );
}
