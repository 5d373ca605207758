// The EPPM panel's state: the session and project list (`useRemoteSource`), the sign-in form started
// from the saved settings, the password or token (held only until the sign-in is sent) and the sign-in.
import { useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { EppmForm, EppmStatus } from "./liveModel";
import { eppmCanSubmit, eppmConnectArgs, eppmFormFromSettings } from "./liveModel";
import { useRemoteSource, useSavedForm } from "./useRemoteSource";
import type { RemoteSourceCommands } from "./useRemoteSource";

const EPPM: RemoteSourceCommands<EppmStatus> = {
  kind: "eppm",
  status: () => callEngine("eppm_status"),
  projects: () => callEngine("eppm_projects"),
  disconnect: () => callEngine("eppm_disconnect"),
};

const untouched = (f: EppmForm) => f.url === "" && f.database === "" && f.username === "";

export function useEppmPanelState(onStatusChange: () => void) {
  const source = useRemoteSource(EPPM, onStatusChange);
  const { busy, setBusy } = source;
  const [form, setForm] = useSavedForm(eppmFormFromSettings, untouched);
  const [secret, setSecret] = useState("");
  const [signInError, setSignInError] = useState<string | null>(null);

  const set = (part: Partial<EppmForm>) => setForm((f) => ({ ...f, ...part }));

  const signIn = async () => {
    setBusy("signin");
    setSignInError(null);
    const args = eppmConnectArgs(form, secret);
    setSecret("");
    try {
      const s = await callEngine("eppm_connect", args);
      if (s.url) set({ url: s.url });
      await source.signedIn(s);
    } catch (e) {
      setSignInError(rejectionText(e));
    } finally {
      setBusy(null);
    }
  };

  const canSubmit = eppmCanSubmit(form, secret);
  /** The form's submit: signs in when the form is complete and nothing runs. */
  const submit = () => {
    if (canSubmit && busy === null) void signIn();
  };

  return { source, form, set, secret, setSecret, signInError, canSubmit, submit };
}
