// The P6 connection page's cards: the connection, the P6 versions found, the database alias, the user,
// the integration method and the last load.
import { Fragment } from "react";
import { StatCard } from "../../components/StatCard";
import { kpis } from "./p6ConnectionModel";
import type { ConnectionStatus } from "./p6ConnectionModel";
import "../../shared/statCards.css";

/** A card's sub-text; one holding a path may break after each of its separators, as a path reads best. */
function CardSub({ text }: { text: string }) {
  const parts = text.split(/(?<=[\\/])/);
  if (parts.length === 1) return text;
  return parts.map((part, i) => (
    <Fragment key={i}>
      {part}
      {i < parts.length - 1 && <wbr />}
    </Fragment>
  ));
}

export function ConnectionCards({ status, desktop, datasetCount }: { status: ConnectionStatus; desktop: boolean; datasetCount: number }) {
  return (
    <div className="stat-cards" style={{ display: "grid", gridTemplateColumns: "repeat(auto-fit, minmax(150px, 1fr))", gap: 10 }}>
      {kpis(status, desktop, datasetCount).map((k) => (
        <StatCard key={k.label} label={k.label} value={k.value} sub={<CardSub text={k.sub} />} tone={k.tone} />
      ))}
    </div>
  );
}
