// The frame of every page: menu, top bar, notice bar, the page, and the project picker over it. The
// layout reads no state itself, so a notice or the picker opening re-renders only the bars and the picker.
import { Outlet } from "react-router-dom";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { NoticeBar } from "./NoticeBar";
import { ProjectPicker } from "./ProjectPicker";
import { useChrome } from "../state/AppContext";
import { UpdateBanner, useUpdateSchedule } from "../updates/UpdateBanner";

function PickerHost() {
  const { pickerOpen } = useChrome();
  return pickerOpen ? <ProjectPicker /> : null;
}

export function AppLayout() {
  useUpdateSchedule();
  return (
    <div className="app">
      <Sidebar />
      <div className="main-column">
        <TopBar />
        <UpdateBanner />
        <NoticeBar />
        <main className="page">
          <Outlet />
        </main>
      </div>
      <PickerHost />
    </div>
  );
}
