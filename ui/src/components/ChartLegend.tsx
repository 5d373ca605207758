// The legend under a chart: a short bar in each entry's colour and its label.
import "./chartLegend.css";

export interface ChartLegendItem {
  color: string;
  label: string;
}

export function ChartLegend({ items }: { items: ChartLegendItem[] }) {
  return (
    <div className="chart-legend">
      {items.map((it) => (
        <span key={it.label} className="chart-legend-item" style={{ marginRight: 14 }}>
          <span style={{ display: "inline-block", width: 16, height: 3, background: it.color, verticalAlign: "middle", marginRight: 5 }} />
          {it.label}
        </span>
      ))}
    </div>
  );
}
