// The Project Overview page's state: the selected project's overview (asked again on every change of
// selection), where its data came from, and the WBS filter.
import { useState } from "react";
import { useSession, useSelection } from "../../state/AppContext";
import { sourceLabel } from "../../state/sourceLabel";
import { useProjectCommand } from "../../components";
import { dataSourceLines } from "./overviewModel";

export function useProjectOverviewState() {
  const { dataset, project, selection } = useSelection();
  const { launch } = useSession();
  const [filter, setFilter] = useState("");
  const { data, error, loading } = useProjectCommand("project_overview");
  const source = dataset ? sourceLabel(dataset) : null;
  const sourceLines = dataset && source ? dataSourceLines(dataset, source.detail, launch?.launchedFromP6 === true) : null;
  return { project, selection, filter, setFilter, overview: data, error, loading, source, sourceLines };
}
