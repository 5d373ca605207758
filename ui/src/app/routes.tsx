// Routing from the address's fragment to a module's page.
import type { ReactElement } from "react";
import { Navigate, Route, Routes, useParams } from "react-router-dom";
import { PAGE_MODULE_IDS, findModule } from "../catalogue/modules";
import { useApp } from "./AppContext";
import { AppLayout } from "../layout/AppLayout";
import { ErrorBox, Loading } from "../components/States";
import { PlaceholderPage } from "../pages/placeholder/PlaceholderPage";
import { FutureRoadmapPage } from "../pages/roadmap/FutureRoadmapPage";
import { SettingsPage } from "../pages/settings/SettingsPage";
import { PendingPage } from "../pages/PendingPage";

/** The pages built so far; the other module ids with a page show `PendingPage` until theirs exists. */
const PAGES: Record<string, () => ReactElement> = {
  settings: SettingsPage,
  "future-roadmap": FutureRoadmapPage,
};

function ModuleRoute() {
  const { moduleId = "" } = useParams();
  const { ready, engineError } = useApp();
  const module = findModule(moduleId);
  if (!module) return <Navigate to="/project-overview" replace />;
  if (!ready) return <Loading label="Starting engine…" />;
  if (engineError) return <ErrorBox error={engineError} />;
  const Page = PAGES[module.id];
  if (Page) return <Page />;
  if (PAGE_MODULE_IDS.includes(module.id)) return <PendingPage module={module} />;
  return <PlaceholderPage module={module} />;
}

export function AppRoutes() {
  return (
    <Routes>
      <Route element={<AppLayout />}>
        <Route index element={<Navigate to="/project-overview" replace />} />
        <Route path=":moduleId" element={<ModuleRoute />} />
        <Route path="*" element={<Navigate to="/project-overview" replace />} />
      </Route>
    </Routes>
  );
}
