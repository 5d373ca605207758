// A stand-in for the program's page bridge, for tests that render the application.

export type Handler = (args: Record<string, unknown>) => unknown;

export interface MockBridge {
  calls: { cmd: string; args: Record<string, unknown> }[];
  handlers: Record<string, Handler>;
  emit: (event: string, payload: unknown) => void;
}

export const emptyLaunch = {
  launchedFromP6: false, module: null, projectIds: [], projectCodes: [], selectedProjectId: null,
  selectedBaselineId: null, databaseName: null, aliasName: null, user: null, language: null, country: null,
  callingApp: null, runDir: null, tempDir: null, openFile: null, unresolvedTokens: [], unknownArgs: [],
  discardedSecretParameter: false,
};

export function installBridge(handlers: Record<string, Handler>, dialogs = false): MockBridge {
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const bridge: MockBridge = {
    calls: [],
    handlers: {
      list_datasets: () => [],
      launch_context: () => emptyLaunch,
      settings_get: () => ({}),
      scenario_list: () => [],
      app_info: () => ({ version: "0.2.0", engineVersion: "norvo-cpm 0.1.0", dataDir: "/data" }),
      ...handlers,
    },
    emit: (event, payload) => listeners.get(event)?.forEach((h) => h(payload)),
  };
  window.__NORVO__ = {
    version: "0.2.0",
    mode: dialogs ? "window" : "browser",
    dialogs,
    async invoke(command: string, args: object = {}) {
      if (command !== "norvo_call") {
        const h = bridge.handlers[`#${command}`];
        if (!h) throw `unknown page command ${command}`;
        return h(args as Record<string, unknown>);
      }
      const { cmd, args: a } = args as { cmd: string; args: Record<string, unknown> };
      bridge.calls.push({ cmd, args: a });
      const h = bridge.handlers[cmd];
      if (!h) throw `unknown command '${cmd}'`;
      try {
        return await h(a);
      } catch (e) {
        throw e instanceof Error ? e.message : e;
      }
    },
    listen(event: string, handler: (p: unknown) => void) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
  return bridge;
}

export function removeBridge() {
  delete window.__NORVO__;
}
