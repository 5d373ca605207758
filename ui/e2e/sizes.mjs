// The window sizes and themes the layout scenarios draw a page at, and the loop that runs a check at
// each of them: the sizes take their turns, the themes within them.
import assert from "node:assert/strict";

export const SIZES = [
  { width: 1100, height: 700 },
  { width: 1440, height: 900 },
  { width: 1920, height: 1080 },
];
export const THEMES = ["p6-light", "p6-dark"];

/** Where a view stands, as the scenarios write it: "1100×700 p6-dark". */
export const viewName = (size, theme) => `${size.width}×${size.height} ${theme}`;

/** Waits two frames: what a page laid out by its width needs to refit. */
export const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/**
 * A page in a browser context of its own at this size and theme, with the selection of `page`: no
 * style sheet of a page opened before is in it. Answers the page and a function that closes it and
 * asserts that the page raised no error.
 */
export async function freshPage(page, size, theme) {
  const selection = await page.evaluate(() => localStorage.getItem("norvo.selection"));
  const context = await page.context().browser().newContext({ viewport: size });
  await context.addCookies(await page.context().cookies());
  await context.addInitScript(([sel, th]) => {
    if (sel) localStorage.setItem("norvo.selection", sel);
    localStorage.setItem("norvo.theme", JSON.stringify(th));
  }, [selection, theme]);
  const fresh = await context.newPage();
  const errors = [];
  fresh.on("pageerror", (e) => errors.push(e.message));
  const close = async () => {
    await context.close();
    assert.deepEqual(errors, [], "errors on the page");
  };
  return { fresh, close };
}

/**
 * Runs `check(view)` at every size in both themes and answers what it found at each, after where:
 * `{ at, width, height, theme, ...found }`. The view is `{ page, at, size, width, height, theme }`.
 * By default `page` itself is resized and its theme set, two frames and `wait` ms let it refit, and
 * afterwards its theme goes back to the light one (its size too, to `restore` where given). With
 * `fresh`, each view is a page of its own (`freshPage`), opened at its size and theme and closed after
 * the check; `page` is left as it is.
 */
export async function atEverySize(page, check, { fresh = false, wait = 0, restore = null } = {}) {
  const seen = [];
  for (const size of SIZES)
    for (const theme of THEMES) {
      const at = viewName(size, theme);
      const view = { page, at, size, width: size.width, height: size.height, theme };
      if (fresh) {
        const { fresh: own, close } = await freshPage(page, size, theme);
        seen.push({ at, width: size.width, height: size.height, theme, ...(await check({ ...view, page: own })) });
        await close();
        continue;
      }
      await page.setViewportSize(size);
      await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
      await frames(page);
      if (wait > 0) await page.waitForTimeout(wait);
      seen.push({ at, width: size.width, height: size.height, theme, ...(await check(view)) });
    }
  if (!fresh) {
    if (restore) await page.setViewportSize(restore);
    await page.evaluate(() => document.documentElement.setAttribute("data-theme", "p6-light"));
    await frames(page);
  }
  return seen;
}
