// The detail of the explorer's selected activity, asked again whenever the selection changes; a reply
// for an activity no longer selected is dropped.
import { useEffect, useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { ActivityDetailReply } from "../../engine/explorerTypes";

export interface ActivityDetailState {
  data: ActivityDetailReply | null;
  error: string | null;
  loading: boolean;
}

export function useActivityDetail(activityId: number | null, datasetId: number | null): ActivityDetailState {
  const [detail, setDetail] = useState<ActivityDetailState>({ data: null, error: null, loading: false });
  useEffect(() => {
    if (activityId === null || datasetId === null) {
      setDetail({ data: null, error: null, loading: false });
      return;
    }
    let live = true;
    setDetail({ data: null, error: null, loading: true });
    callEngine("activity_detail", { datasetId, activityId }).then(
      (data) => live && setDetail({ data: data as ActivityDetailReply, error: null, loading: false }),
      (e: unknown) => live && setDetail({ data: null, error: rejectionText(e), loading: false }),
    );
    return () => {
      live = false;
    };
  }, [activityId, datasetId]);
  return detail;
}
