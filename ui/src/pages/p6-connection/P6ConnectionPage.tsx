// The P6 connection page: what P6 passed at launch, the installations and their aliases, the ways into
// P6 data, the standalone database, the EPPM and Integration API sign-ins, the file route, the Tools-menu
// registration and the diagnostics, drawn panel by panel.
import { moduleById } from "../../catalogue/modules";
import { PageHeader } from "../../components/PageHeader";
import { ErrorBox, Loading } from "../../components/States";
import { ConnectionCards } from "./ConnectionCards";
import { EppmPanel } from "./EppmPanel";
import { JavaApiPanel } from "./JavaApiPanel";
import { RegistrationPanel } from "./RegistrationPanel";
import { StandalonePanel } from "./StandalonePanel";
import { ContextPanel, DiagnosticsPanel, MethodsPanel } from "./StatusPanels";
import { XmlImportPanel } from "./XmlImportPanel";
import { useP6ConnectionState } from "./useP6ConnectionState";

export default function P6ConnectionPage() {
  const { desktop, datasetCount, status, error, refresh, importSchedule, standalone, registration } = useP6ConnectionState();

  if (!status && !error) return <Loading />;
  const header = (
    <PageHeader
      module={moduleById("p6-connection")}
      actions={
        <button type="button" className="btn" onClick={() => void refresh()}>
          Refresh
        </button>
      }
    />
  );
  if (!status)
    return (
      <div className="page-stack">
        {header}
        {error && <ErrorBox error={`Error: ${error}`} />}
      </div>
    );

  return (
    <div className="page-stack" data-testid="p6-connection">
      {header}
      {error && <ErrorBox error={`Error: ${error}`} />}
      <ConnectionCards status={status} desktop={desktop} datasetCount={datasetCount} />
      <ContextPanel status={status} />
      <MethodsPanel status={status} />
      <StandalonePanel state={standalone} />
      <div className="live-panels">
        <EppmPanel onStatusChange={() => void refresh()} />
        <JavaApiPanel onStatusChange={() => void refresh()} />
      </div>
      <XmlImportPanel desktop={desktop} importSchedule={importSchedule} />
      <RegistrationPanel status={status} desktop={desktop} state={registration} />
      <DiagnosticsPanel status={status} />
    </div>
  );
}
