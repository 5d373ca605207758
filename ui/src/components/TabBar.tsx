// A row of tab buttons; the current one is highlighted and a click makes its tab current.

export interface TabItem<T extends string = string> {
  id: T;
  label: string;
}

export function TabBar<T extends string>({
  tabs,
  current,
  onChange,
}: {
  tabs: TabItem<T>[];
  current: T;
  onChange: (id: T) => void;
}) {
  return (
    <div className="tabs" role="tablist">
      {tabs.map((t) => (
        <button
          key={t.id}
          type="button"
          role="tab"
          className={`tab${t.id === current ? " active" : ""}`}
          aria-selected={t.id === current}
          onClick={() => onChange(t.id)}
        >
          {t.label}
        </button>
      ))}
    </div>
  );
}
