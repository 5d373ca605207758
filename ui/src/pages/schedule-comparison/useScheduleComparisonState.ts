// Schedule Comparison's state: the comparison of the two chosen versions, the tab, filter, "changed
// only" and order of its rows, and the hand-off of the listed activities to the schedule explorer (the
// tool row's slice).
import { useMemo, useState } from "react";
import { useNavigate } from "react-router-dom";
import { useModuleLink } from "../../state/useModuleLink";
import { comparisonRows, explorerSelection } from "../../shared/versions/comparisonView";
import type { CompareTab, RowOrder } from "../../shared/versions/comparisonView";
import { useVersionComparison } from "../../shared/versions/useVersionComparison";

export function useScheduleComparisonState() {
  const navigate = useNavigate();
  const link = useModuleLink();
  const comparison = useVersionComparison();
  const { reply } = comparison;
  const [tab, setTab] = useState<CompareTab>("activities");
  const [text, setText] = useState("");
  const [changedOnly, setChangedOnly] = useState(true);
  const [order, setOrder] = useState<RowOrder>("variance");
  const rows = useMemo(
    () => (reply ? comparisonRows(reply.activities, { tab, text, changedOnly, order }) : []),
    [reply, tab, text, changedOnly, order],
  );
  const selectionForExplorer = explorerSelection(rows);

  const showInExplorer = () => {
    if (selectionForExplorer) navigate(link("schedule-explorer", { handOff: { explorerFilter: selectionForExplorer } }));
  };
  return {
    comparison,
    tab,
    setTab,
    rows,
    tools: { text, setText, changedOnly, setChangedOnly, order, setOrder, canShowInExplorer: selectionForExplorer !== null, showInExplorer },
  };
}

export type ScheduleComparisonState = ReturnType<typeof useScheduleComparisonState>;
