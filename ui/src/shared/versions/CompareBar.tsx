// The two version selects of a comparison page, with the swap between them.
import { ArrowLeftRight } from "lucide-react";
import { Panel } from "../../components/Panel";
import { VersionSelect } from "./VersionSelect";
import type { VersionList } from "../../engine/versionTypes";
import "./compareBar.css";

export function CompareBar({
  list,
  a,
  b,
  setA,
  setB,
  status,
}: {
  list: VersionList;
  a: string | null;
  b: string | null;
  setA: (ref: string | null) => void;
  setB: (ref: string | null) => void;
  status?: string | null;
}) {
  return (
    <Panel>
      <div className="row gap compare-bar">
        <VersionSelect list={list} value={a} onChange={setA} label="Compare (A)" />
        <button
          type="button"
          className="icon-btn"
          title="Swap A and B"
          aria-label="Swap A and B"
          disabled={!a || !b}
          onClick={() => {
            setA(b);
            setB(a);
          }}
        >
          <ArrowLeftRight size={16} aria-hidden="true" />
        </button>
        <VersionSelect list={list} value={b} onChange={setB} label="with (B)" includeCurrent />
        <span className="muted compare-status">{status ?? ""}</span>
      </div>
    </Panel>
  );
}
