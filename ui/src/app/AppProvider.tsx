// The provider of the application's context: the state of `useAppState`, handed to every widget below.
import type { ReactNode } from "react";
import { AppStateProvider } from "../state/AppContext";
import { useAppState } from "./useAppState";

export function AppProvider({ children }: { children: ReactNode }) {
  const { session, chrome, actions } = useAppState();
  return (
    <AppStateProvider session={session} chrome={chrome} actions={actions}>
      {children}
    </AppStateProvider>
  );
}
