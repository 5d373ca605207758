// What the layout scenarios measure on a page as drawn: boxes whose content is wider than the box
// (so that only a sideways scrollbar shows a column, a field or a button is there), controls cut by
// the box around them or lying on each other, and identifiers drawn across lines. Each finding is a
// short text naming where it stands, so a failing assertion says what to look at.

// The charts whose time axis scrolls sideways by design: the explorer's and the comparison's Gantt
// and the critical-path diagram.
export const SCROLLING_CHARTS = ".ex-scroller, .ex-hbar, .gantt-scroll, .logic-scroll";

/**
 * Every box inside `root` (the page's main area and the top bar by default) whose content is wider
 * than the box: a scroll box or a clipping box whose scroll width passes its client width. The
 * charts of `SCROLLING_CHARTS` and what they hold are left out, as are cells that cut their text
 * on purpose with an ellipsis and a tooltip holding the whole text, and text fields, whose own text
 * scrolls within them as it is typed.
 */
export const sidewaysBoxes = (page, root = "main.page, .topbar") =>
  page.evaluate(
    ({ root, charts }) => {
      const found = [];
      const name = (el) => {
        const named = el.closest("[data-testid], [aria-label], .panel, .topbar");
        const label =
          named?.getAttribute("data-testid") ??
          named?.getAttribute("aria-label") ??
          named?.querySelector(".panel-title")?.textContent?.trim() ??
          named?.className ??
          "";
        const cls = typeof el.className === "string" && el.className ? `.${el.className.split(" ")[0]}` : "";
        return `${el.tagName.toLowerCase()}${cls} in ${label}`;
      };
      for (const top of document.querySelectorAll(root)) {
        for (const el of [top, ...top.querySelectorAll("*")]) {
          if (el.closest(charts) || el.closest("svg") || el.matches("input, textarea")) continue;
          const cs = getComputedStyle(el);
          if (cs.display === "none" || cs.visibility === "hidden") continue;
          if (!["auto", "scroll", "hidden", "clip"].includes(cs.overflowX)) continue;
          if (el.clientWidth === 0) continue;
          const over = el.scrollWidth - el.clientWidth;
          if (over <= 1) continue;
          const tipped = cs.textOverflow === "ellipsis" && (el.getAttribute("title") ?? "").length > 0;
          if (tipped) continue;
          found.push({ where: name(el), box: el.clientWidth, content: el.scrollWidth });
        }
      }
      return found;
    },
    { root, charts: SCROLLING_CHARTS },
  );

/**
 * Controls (buttons, inputs, selects) that the box around them cuts, or that lie on another control:
 * the nearest clipping ancestor's edges against the control's, and each pair of controls whose drawn
 * rectangles overlap by more than a pixel both ways. A control is taken as it shows through the boxes
 * around it that clip, so that one scrolled out of its list or its page's view lies on nothing.
 */
export const cutControls = (page, root = "main.page, .topbar") =>
  page.evaluate(
    ({ root, charts }) => {
      const found = [];
      const label = (el) => (el.getAttribute("aria-label") ?? el.textContent?.trim() ?? el.getAttribute("name") ?? el.tagName).slice(0, 40);
      const controls = [];
      for (const top of document.querySelectorAll(root)) {
        for (const el of top.querySelectorAll("button, input, select, textarea")) {
          if (el.closest(charts) || el.type === "hidden") continue;
          const r = el.getBoundingClientRect();
          if (r.width === 0 || r.height === 0) continue;
          // What of it shows through its clipping boxes.
          const seen = { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
          for (let box = el.parentElement; box && box !== document.body; box = box.parentElement) {
            const cs = getComputedStyle(box);
            if (cs.overflowX === "visible" && cs.overflowY === "visible") continue;
            const b = box.getBoundingClientRect();
            seen.left = Math.max(seen.left, b.left);
            seen.right = Math.min(seen.right, b.right);
            seen.top = Math.max(seen.top, b.top);
            seen.bottom = Math.min(seen.bottom, b.bottom);
          }
          if (seen.right - seen.left > 0 && seen.bottom - seen.top > 0) controls.push([el, seen]);
          for (let box = el.parentElement; box && box !== document.body; box = box.parentElement) {
            const cs = getComputedStyle(box);
            if (!["auto", "scroll", "hidden", "clip"].includes(cs.overflowX)) continue;
            const b = box.getBoundingClientRect();
            const left = b.left + box.clientLeft;
            const right = left + box.clientWidth;
            // A control scrolled out of a list's view is not cut: only one that reaches past the box sideways.
            if (r.left < left - 1 || r.right > right + 1) found.push(`"${label(el)}" reaches ${Math.max(left - r.left, r.right - right).toFixed(1)} px past its box`);
            break;
          }
        }
      }
      for (let i = 0; i < controls.length; i++) {
        for (let j = i + 1; j < controls.length; j++) {
          const [a, ra] = controls[i];
          const [b, rb] = controls[j];
          if (a.contains(b) || b.contains(a)) continue;
          const x = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
          const y = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
          if (x > 1 && y > 1) found.push(`"${label(a)}" and "${label(b)}" overlap by ${x.toFixed(1)}×${y.toFixed(1)} px`);
        }
      }
      return found;
    },
    { root, charts: SCROLLING_CHARTS },
  );

/**
 * Each of `texts` (activity, project, WBS or resource IDs) that the page draws across more than one
 * line, with where it stands. Texts inside SVG are drawn by their chart and left out.
 */
export const brokenTexts = (page, texts) =>
  page.evaluate((texts) => {
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement?.closest("svg, script, style, option")) continue;
      for (const text of texts) {
        for (let at = node.data.indexOf(text); at >= 0; at = node.data.indexOf(text, at + text.length)) {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + text.length);
          const tops = [...range.getClientRects()].filter((r) => r.width > 0).map((r) => r.top).sort((a, b) => a - b);
          const lines = tops.filter((t, i) => i === 0 || t - tops[i - 1] > 4).length;
          if (lines > 1) {
            const el = node.parentElement;
            found.push(`"${text}" on ${lines} lines in ${el.tagName.toLowerCase()}${el.className ? `.${String(el.className).split(" ")[0]}` : ""}`);
          }
        }
      }
    }
    return found;
  }, texts);
