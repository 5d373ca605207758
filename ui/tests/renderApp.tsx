// Renders the application at an address with a stand-in probe beside it, for tests against a mock bridge.
import type { ReactNode } from "react";
import { render } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { AppProvider } from "../src/app/AppProvider";
import { AppRoutes } from "../src/app/routes";

/** The application's provider at `route`, holding `children`, and its pages unless `routes` is false. */
export function appTree(route: string, children: ReactNode, routes = true) {
  return (
    <MemoryRouter initialEntries={[route]}>
      <AppProvider>
        {children}
        {routes && <AppRoutes />}
      </AppProvider>
    </MemoryRouter>
  );
}

export function renderApp(route: string, children: ReactNode, routes = true) {
  return render(appTree(route, children, routes));
}
