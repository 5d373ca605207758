// The built page under `vite preview`, with a stand-in for the program's bridge.
import { after, before, describe, it } from "node:test";
import { launchBrowser, removeWorkFolders, screenshot, startPreview } from "./harness.mjs";
import { installMockBridge } from "./mockBridge.mjs";
import { scenarios } from "./scenarios.mjs";

describe("the page under vite preview with a mock bridge", () => {
  let server;
  let browser;
  let context;

  before(async () => {
    server = await startPreview();
    browser = await launchBrowser();
    // One context for the whole run: the mock's store lives in the page's storage, as the program's would.
    context = await browser.newContext({ viewport: { width: 1500, height: 950 } });
    await context.addInitScript(installMockBridge);
  });

  after(async () => {
    await browser?.close();
    server?.stop();
    removeWorkFolders();
  });

  const env = {
    open: async (page, hash) => {
      await page.goto(`${server.url}${hash}`);
    },
    shot: (page, name) => screenshot(page, `preview-${name}`),
  };

  for (const [name, run] of Object.entries(scenarios)) {
    it(name, async (t) => {
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      try {
        await run(page, { ...env, skip: (reason) => t.skip(reason) });
        if (errors.length) throw new Error(`errors on the page: ${errors.join("; ")}`);
      } finally {
        await page.close();
      }
    });
  }
});
