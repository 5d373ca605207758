// The updates panel's state: the self-update's store (its status read again when the panel appears in
// the desktop program) and the switch of the daily check while it is being changed.
import { useEffect, useState } from "react";
import { isDesktop } from "../../engine/bridge";
import { refreshUpdateStatus, setAutoCheck, useUpdateState } from "../../updates/updateStore";

export function useUpdatesPanelState() {
  const updates = useUpdateState();
  const desktop = isDesktop();
  const [switching, setSwitching] = useState(false);

  useEffect(() => {
    if (desktop) refreshUpdateStatus().catch(() => undefined);
  }, [desktop]);

  const changeAuto = (enabled: boolean) => {
    setSwitching(true);
    setAutoCheck(enabled)
      .catch(() => undefined)
      .finally(() => setSwitching(false));
  };

  return { updates, desktop, switching, changeAuto };
}
