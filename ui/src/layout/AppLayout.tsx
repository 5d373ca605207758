import { Outlet } from "react-router-dom";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { NoticeBar } from "./NoticeBar";
import { ProjectPicker } from "./ProjectPicker";
import { useApp } from "../app/AppContext";

export function AppLayout() {
  const { pickerOpen } = useApp();
  return (
    <div className="app">
      <Sidebar />
      <div className="main-column">
        <TopBar />
        <NoticeBar />
        <main className="page">
          <Outlet />
        </main>
      </div>
      {pickerOpen && <ProjectPicker />}
    </div>
  );
}
