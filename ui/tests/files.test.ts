import { afterEach, describe, expect, it } from "vitest";
import { baseName, fileToBase64, saveTextFile, uploadSchedule } from "../src/engine/files";
import { installBridge, removeBridge } from "./mockBridge";

afterEach(removeBridge);

describe("saveTextFile with the program's dialogs", () => {
  it("writes nothing and returns null when the dialog is cancelled", async () => {
    const bridge = installBridge({ "#dialog_save": () => null, write_text_file: () => ({}) }, true);
    expect(await saveTextFile("health.csv", "\uFEFFa,b")).toBeNull();
    expect(bridge.calls.some((c) => c.cmd === "write_text_file")).toBe(false);
  });

  it("offers the file name and a filter named by the extension, then writes to the chosen path", async () => {
    let dialogArgs: unknown;
    const bridge = installBridge(
      {
        "#dialog_save": (a) => {
          dialogArgs = a;
          return "/home/u/health.csv";
        },
        write_text_file: (a) => ({ path: a.path }),
      },
      true,
    );
    expect(await saveTextFile("health.csv", "\uFEFFa,b")).toBe("/home/u/health.csv");
    expect(dialogArgs).toEqual({ defaultPath: "health.csv", filters: [{ name: "CSV", extensions: ["csv"] }] });
    expect(bridge.calls.find((c) => c.cmd === "write_text_file")?.args).toEqual({ path: "/home/u/health.csv", content: "\uFEFFa,b" });
  });

  it("reports a failed write with the service's text", async () => {
    installBridge({ "#dialog_save": () => "/nope/x.csv", write_text_file: () => { throw "No such file or directory"; } }, true);
    await expect(saveTextFile("x.csv", "")).rejects.toThrow("No such file or directory");
  });
});

describe("uploading a chosen file inside the program", () => {
  it("sends the base name and the bytes as Base64", async () => {
    let sent: unknown;
    installBridge({
      "#import_upload": (a) => {
        sent = a;
        return { datasetId: 1, duplicate: true };
      },
    });
    const bytes = new Uint8Array(70000).map((_, i) => i % 251);
    const file = new File([bytes, "ERMHDR\u00e9"], "C:\\fakepath\\takt.xer");
    expect(await uploadSchedule(file)).toEqual({ datasetId: 1, duplicate: true });
    const { name, data } = sent as { name: string; data: string };
    expect(name).toBe("takt.xer");
    const back = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    expect(back.length).toBe(70000 + 8);
    expect(Array.from(back.subarray(0, 70000))).toEqual(Array.from(bytes));
  });

  it("takes the last component of a name", async () => {
    expect(baseName("a/b\\c.xer")).toBe("c.xer");
    expect(baseName("")).toBe("schedule.xer");
    expect(await fileToBase64(new Blob(["hi"]))).toBe("aGk=");
  });
});
