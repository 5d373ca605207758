// Routing from the address's fragment to a module's page. A module's page comes from its loader in
// `pageLoaders.ts` and is loaded the first time it is shown; a module without one shows the placeholder.
import { Suspense, lazy } from "react";
import type { ComponentType, LazyExoticComponent } from "react";
import { Navigate, Route, Routes, useParams } from "react-router-dom";
import { findModule } from "../catalogue/modules";
import type { ModuleId, PageModuleId } from "../catalogue/modules";
import { useSession } from "../state/AppContext";
import { AppLayout } from "../layout/AppLayout";
import { ErrorBox, Loading } from "../components/States";
import { PlaceholderPage } from "../shared/PlaceholderPage";
import { PAGE_LOADERS } from "./pageLoaders";

/** One lazy component per page loader, made once so that a page keeps its state across renders. */
const PAGES: ReadonlyMap<ModuleId, LazyExoticComponent<ComponentType>> = new Map(
  (Object.entries(PAGE_LOADERS) as [PageModuleId, (typeof PAGE_LOADERS)[PageModuleId]][]).map(([id, load]) => [id, lazy(load)]),
);

function ModuleRoute() {
  const { moduleId = "" } = useParams();
  const { ready, engineError } = useSession();
  const module = findModule(moduleId);
  if (!module) return <Navigate to="/project-overview" replace />;
  if (!ready) return <Loading label="Starting engine…" />;
  if (engineError) return <ErrorBox error={engineError} />;
  const Page = PAGES.get(module.id);
  if (Page) {
    return (
      <Suspense fallback={<Loading />}>
        <Page />
      </Suspense>
    );
  }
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
