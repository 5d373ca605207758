// Opening schedule files and saving text files, with the native dialogs where the program offers them
// and browser fallbacks elsewhere.
import { EngineError, callEngine, desktopBridge, devUpload, hasNativeDialogs, invokeShell } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export const SCHEDULE_FILTER: DialogFilter = {
  name: "Primavera P6 (XER or XML)",
  extensions: ["xer", "XER", "xml", "XML"],
};

export const SCHEDULE_ACCEPT = ".xer,.XER,.xml,.XML";

/** Opens the native open dialog for one schedule file; null when cancelled or several paths came back. */
export async function chooseSchedulePath(): Promise<string | null> {
  return onePath(await invokeShell<unknown>("dialog_open", { multiple: false, filters: [SCHEDULE_FILTER] }));
}

/** The one path an open dialog answered; null when cancelled or several paths came back. */
function onePath(picked: unknown): string | null {
  if (typeof picked === "string" && picked !== "") return picked;
  if (Array.isArray(picked) && picked.length === 1 && typeof picked[0] === "string") return picked[0];
  return null;
}

/** Opens the native folder dialog with the title given; null when cancelled. */
export async function chooseFolderPath(title: string): Promise<string | null> {
  return onePath(await invokeShell<unknown>("dialog_open", { directory: true, multiple: false, title }));
}

/** The file's bytes as Base64 text. */
export async function fileToBase64(file: Blob): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  let text = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(text);
}

/** The last component of a file name as a browser reports it. */
export function baseName(name: string): string {
  const parts = name.split(/[\\/]/);
  return parts[parts.length - 1] || "schedule.xer";
}

/**
 * Imports a file chosen in the page's own file input: inside the program (browser mode) its bytes go to
 * the program's upload command, elsewhere to the development bridge.
 */
export async function uploadSchedule<T = unknown>(file: File): Promise<T> {
  if (desktopBridge()) {
    return invokeShell<T>("import_upload", { name: baseName(file.name), data: await fileToBase64(file) });
  }
  return devUpload<T>(file);
}

/** Lets the user pick one file with a temporary file input; null when the chooser is dismissed. */
export function pickFile(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.style.display = "none";
    input.setAttribute("data-norvo-file-input", "");
    let settled = false;
    const finish = (f: File | null) => {
      if (settled) return;
      settled = true;
      input.remove();
      resolve(f);
    };
    input.addEventListener("change", () => finish(input.files?.[0] ?? null));
    input.addEventListener("cancel", () => finish(null));
    document.body.appendChild(input);
    input.click();
  });
}

function download(fileName: string, text: string, type: string) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

/**
 * Saves a text file: through the save dialog and `write_text_file` when the program offers dialogs,
 * else as a browser download. Returns the saved path (the file name for a download), or null when the
 * user cancelled.
 */
export async function saveTextFile(fileName: string, text: string, extension = "csv"): Promise<string | null> {
  if (hasNativeDialogs()) {
    const path = await invokeShell<unknown>("dialog_save", {
      defaultPath: fileName,
      filters: [{ name: extension.toUpperCase(), extensions: [extension] }],
    });
    if (typeof path !== "string" || path === "") return null;
    await callEngine("write_text_file", { path, content: text });
    return path;
  }
  if (typeof document === "undefined") throw new EngineError("Saving files needs a page.");
  download(fileName, text, extension.toLowerCase() === "csv" ? "text/csv" : "text/plain");
  return fileName;
}
