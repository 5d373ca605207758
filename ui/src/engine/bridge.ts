// The page's way to the program: the desktop bridge object that the program's page server injects,
// or, in a plain browser without the program, the development bridge on the loopback address.
import type { ArgsParam, CommandName, ReplyOf } from "./commands";

export interface NorvoBridge {
  version: string;
  mode: "window" | "browser";
  dialogs: boolean;
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __NORVO__?: NorvoBridge;
  }
}

/** The failure of a command, carrying the service's text unchanged. */
export class EngineError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "EngineError";
  }
}

export const DEV_BRIDGE_URL = "http://127.0.0.1:7878";

export function desktopBridge(): NorvoBridge | null {
  if (typeof window === "undefined") return null;
  const b = window.__NORVO__;
  return typeof b === "object" && b !== null ? b : null;
}

/** True when the page runs inside the program (window or browser mode). */
export function isDesktop(): boolean {
  return desktopBridge() !== null;
}

/** True when the program offers its native open and save dialogs. */
export function hasNativeDialogs(): boolean {
  return desktopBridge()?.dialogs === true;
}

/** The text of a rejection: the bridge rejects with a string; anything else is turned into one. */
export function rejectionText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/** Invokes one page command of the program; a rejection becomes an `EngineError`. */
export async function invokeShell<T = unknown>(command: string, args: object = {}): Promise<T> {
  const b = desktopBridge();
  if (!b) throw new EngineError(`'${command}' is only available in the Norvo desktop app`);
  try {
    return (await b.invoke(command, args)) as T;
  } catch (e) {
    throw new EngineError(rejectionText(e));
  }
}

interface DevReply {
  ok: boolean;
  data?: unknown;
  error?: string;
}

const UNREACHABLE =
  `Cannot reach the Norvo engine. Start the development bridge, which answers at ${DEV_BRIDGE_URL}/api/.`;

async function devPost(url: string, init: RequestInit): Promise<unknown> {
  let res: Response;
  try {
    res = await fetch(url, { method: "POST", ...init });
  } catch {
    throw new EngineError(UNREACHABLE);
  }
  let reply: DevReply;
  try {
    reply = (await res.json()) as DevReply;
  } catch {
    throw new EngineError(`The development bridge answered ${res.status} without a JSON reply.`);
  }
  if (reply.ok) return reply.data ?? null;
  throw new EngineError(reply.error ?? "The development bridge reported a failure without a message.");
}

/**
 * Sends one service command; every service command of every page goes through here. The command's
 * arguments and reply are those of its entry in the command map (`commands.ts`).
 */
export async function callEngine<C extends CommandName>(cmd: C, ...rest: ArgsParam<C>): Promise<ReplyOf<C>> {
  const args: object = rest[0] ?? {};
  if (isDesktop()) return invokeShell<ReplyOf<C>>("norvo_call", { cmd, args });
  return (await devPost(`${DEV_BRIDGE_URL}/api/${cmd}`, {
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(args),
  })) as ReplyOf<C>;
}

/** Posts a chosen file's bytes to the development bridge for import. */
export async function devUpload<T = unknown>(file: File): Promise<T> {
  return (await devPost(`${DEV_BRIDGE_URL}/api/import_xer_upload?name=${encodeURIComponent(file.name)}`, {
    headers: { "Content-Type": "application/octet-stream" },
    body: file,
  })) as T;
}

/** Subscribes to a program event; outside the program nothing is registered. */
export function listenShell(event: string, handler: (payload: unknown) => void): () => void {
  const b = desktopBridge();
  if (!b) return () => {};
  return b.listen(event, handler);
}
