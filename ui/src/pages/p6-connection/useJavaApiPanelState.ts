// The Integration API panel's state: the bridge's session and project list (`useRemoteSource`), the
// sign-in form started from the saved setup, the password (held only until the sign-in is sent), the
// last setup check, and the check, the folder choice and the sign-in.
import { useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import { chooseFolderPath } from "../../engine/files";
import type { JavaForm, JavaSetup, JavaStatus } from "./liveModel";
import { javaCanSubmit, javaConfig, javaFormFromSettings, setupView } from "./liveModel";
import { useRemoteSource, useSavedForm } from "./useRemoteSource";
import type { RemoteSourceCommands } from "./useRemoteSource";

export const FOLDER_TITLE = "P6 Integration API install folder";

const JAVA_API: RemoteSourceCommands<JavaStatus> = {
  kind: "java",
  status: () => callEngine("java_status"),
  projects: () => callEngine("java_projects"),
  disconnect: () => callEngine("java_disconnect"),
};

const untouched = (f: JavaForm) => f.home === "" && f.username === "";

export function useJavaApiPanelState(onStatusChange: () => void) {
  const source = useRemoteSource(JAVA_API, onStatusChange);
  const { busy, setBusy } = source;
  const [form, setForm] = useSavedForm(javaFormFromSettings, untouched);
  const [password, setPassword] = useState("");
  const [setup, setSetup] = useState<JavaSetup | null>(null);
  const [signInError, setSignInError] = useState<string | null>(null);

  const set = (part: Partial<JavaForm>) => setForm((f) => ({ ...f, ...part }));

  // quiet: the check run after a failed sign-in shows nothing of its own failure.
  const checkSetup = async (quiet: boolean) => {
    setBusy("check");
    try {
      setSetup(await callEngine("java_detect", { config: javaConfig(form) }));
    } catch (e) {
      if (!quiet) setSignInError(rejectionText(e));
    } finally {
      setBusy(null);
    }
  };

  const browse = async () => {
    try {
      const picked = await chooseFolderPath(FOLDER_TITLE);
      if (picked !== null) set({ home: picked });
    } catch (e) {
      setSignInError(rejectionText(e));
    }
  };

  const signIn = async () => {
    setBusy("signin");
    setSignInError(null);
    const args = { config: javaConfig(form), password };
    setPassword("");
    try {
      await source.signedIn(await callEngine("java_connect", args));
    } catch (e) {
      setSignInError(rejectionText(e));
      setBusy(null);
      await checkSetup(true);
    } finally {
      setBusy(null);
    }
  };

  const canSubmit = javaCanSubmit(form, password);
  /** The form's submit: signs in when the form is complete and nothing runs. */
  const submit = () => {
    if (canSubmit && busy === null) void signIn();
  };

  return { source, form, set, password, setPassword, signInError, shown: setup ? setupView(setup) : null, canSubmit, submit, checkSetup, browse };
}
