// Change Detective's state: the comparison of the two chosen versions and the category, impact and
// text its change log is filtered by.
import { useMemo, useState } from "react";
import { filterChanges } from "../../shared/versions/comparisonView";
import type { ImpactFilter } from "../../shared/versions/comparisonView";
import { useVersionComparison } from "../../shared/versions/useVersionComparison";

export function useChangeDetectiveState() {
  const comparison = useVersionComparison();
  const { reply } = comparison;
  const [category, setCategory] = useState<string | null>(null);
  const [impact, setImpact] = useState<ImpactFilter>("all");
  const [text, setText] = useState("");
  const rows = useMemo(
    () => (reply ? filterChanges(reply.changes, { category, impact, text }) : []),
    [reply, category, impact, text],
  );

  return { comparison, category, setCategory, impact, setImpact, text, setText, rows };
}
