import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { useApp } from "../src/state/AppContext";
import { pageState, useCsvExport } from "../src/components";
import type { CsvCell, PageWait } from "../src/components";
import { installBridge, removeBridge } from "./mockBridge";
import type { Handler } from "./mockBridge";
import { renderApp } from "./renderApp";

function Export({ rows, savedText }: { rows: () => CsvCell[][]; savedText?: (path: string) => string }) {
  const app = useApp();
  const saveCsv = useCsvExport();
  const [answer, setAnswer] = useState("");
  return (
    <div>
      <button type="button" onClick={() => void saveCsv("plan.csv", rows, savedText).then((p) => setAnswer(String(p)))}>
        Export
      </button>
      <span data-testid="answer">{answer}</span>
      <span data-testid="notice">{app.notice ? `${app.notice.kind}: ${app.notice.text}` : ""}</span>
    </div>
  );
}

afterEach(() => {
  cleanup();
  removeBridge();
});

describe("a page's CSV export", () => {
  const saved = (path: string) => `Exported the plan to ${path}`;
  const rows = (): CsvCell[][] => [["a", 1], ["b, c", 2]];
  const broken = (): CsvCell[][] => {
    throw new Error("the plan has no rows");
  };
  const wrote = () => ({});
  interface Case {
    name: string;
    dialog: Handler;
    write: Handler;
    rows: () => CsvCell[][];
    savedText?: (path: string) => string;
    answer: string;
    notice: string;
    written: string[];
  }
  const csv = '\uFEFFa,1\r\n"b, c",2';
  it.each<Case>([
    { name: "announces a saved file", dialog: () => "/home/u/plan.csv", write: wrote, rows, savedText: saved, answer: "/home/u/plan.csv", notice: "success: Exported the plan to /home/u/plan.csv", written: [csv] },
    { name: "saves quietly without a success text", dialog: () => "/home/u/plan.csv", write: wrote, rows, answer: "/home/u/plan.csv", notice: "", written: [csv] },
    { name: "writes nothing and says nothing when cancelled", dialog: () => null, write: wrote, rows, savedText: saved, answer: "null", notice: "", written: [] },
    {
      name: "shows a failed write as an error notice",
      dialog: () => "/nope/plan.csv",
      write: () => {
        throw "No such file or directory";
      },
      rows,
      savedText: saved,
      answer: "null",
      notice: "error: No such file or directory",
      written: [csv],
    },
    { name: "shows rows that cannot be built as an error notice", dialog: () => "/home/u/plan.csv", write: wrote, rows: broken, savedText: saved, answer: "null", notice: "error: the plan has no rows", written: [] },
  ])("$name", async (c) => {
    const bridge = installBridge({ "#dialog_save": c.dialog, write_text_file: c.write }, true);
    renderApp("/", <Export rows={c.rows} savedText={c.savedText} />, false);
    fireEvent.click(screen.getByText("Export"));
    await waitFor(() => expect(screen.getByTestId("answer").textContent).toBe(c.answer));
    expect(screen.getByTestId("notice").textContent).toBe(c.notice);
    expect(bridge.calls.filter((x) => x.cmd === "write_text_file").map((x) => x.args.content)).toEqual(c.written);
  });
});

describe("a page's state before its content", () => {
  function Page({ wait }: { wait: PageWait }) {
    return pageState(<h1>Header</h1>, wait) ?? <p>Content</p>;
  }
  it.each<[string, PageWait, string[]]>([
    ["no selection comes first", { selection: null, error: "broken", loading: true }, ["Header", "No schedule loaded"]],
    ["then the error", { selection: {}, error: "broken", loading: true }, ["Header", "broken"]],
    ["then loading, with its label", { selection: {}, error: null, loading: true, loadingLabel: "Calculating…" }, ["Header", "Calculating…"]],
    ["loading without a label", { selection: {}, loading: true }, ["Header", "Loading…"]],
  ])("%s", async (_name, wait, texts) => {
    installBridge({});
    renderApp("/", <Page wait={wait} />, false);
    for (const t of texts) expect(await screen.findByText(t)).toBeTruthy();
    expect(screen.queryByText("Content")).toBeNull();
  });

  it("gives way to the content once it can be shown", () => {
    installBridge({});
    renderApp("/", <Page wait={{ selection: {}, error: null, loading: false }} />, false);
    expect(screen.getByText("Content")).toBeTruthy();
    expect(screen.queryByText("Header")).toBeNull();
  });
});
