// What the layout scenarios measure on a page as drawn: boxes whose content is wider than the box
// (so that only a sideways scrollbar shows a column, a field or a button is there), controls cut by
// the box around them or lying on each other, and identifiers drawn across lines. Each finding is a
// short text naming where it stands, so a failing assertion says what to look at. Beside them, the
// logic diagram's label rows as drawn, for the scenarios that check them.

// The charts whose time axis scrolls sideways by design: the explorer's and the comparison's Gantt
// and the critical-path diagram.
export const SCROLLING_CHARTS = ".ex-scroller, .ex-hbar, .gantt-scroll, .logic-scroll";

/**
 * Every box inside `root` (the page's main area and the top bar by default) whose content is wider
 * than the box: a scroll box or a clipping box whose scroll width passes its client width. The
 * charts of `SCROLLING_CHARTS` and what they hold are left out, as are cells that cut their text
 * on purpose with an ellipsis and a tooltip holding the whole text, and fields (a typed text longer
 * than its field scrolls inside it as it is typed).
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
          if (el.closest(charts) || el.closest("svg") || el.matches("input, textarea, select")) continue;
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
 * Controls (buttons, inputs, selects) that a box around them cuts, or that lie on another control:
 * each clipping ancestor's edges against the control's (a cell that clips inside a list that scrolls
 * sideways does not hide that the list cuts it), and each pair of controls whose visible parts (what
 * their clipping ancestors leave of them) overlap by more than a pixel both ways.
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
          // What the boxes around the control leave of it, for the overlaps.
          const seen = { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
          let cut = false;
          for (let box = el.parentElement; box && box !== document.body; box = box.parentElement) {
            const cs = getComputedStyle(box);
            const clipsX = ["auto", "scroll", "hidden", "clip"].includes(cs.overflowX);
            const clipsY = ["auto", "scroll", "hidden", "clip"].includes(cs.overflowY);
            if (!clipsX && !clipsY) continue;
            const b = box.getBoundingClientRect();
            const left = b.left + box.clientLeft;
            const right = left + box.clientWidth;
            const top = b.top + box.clientTop;
            const bottom = top + box.clientHeight;
            // A control scrolled out of a list's view is not cut: only one that reaches past the box sideways.
            if (clipsX && !cut && (r.left < left - 1 || r.right > right + 1)) {
              found.push(`"${label(el)}" reaches ${Math.max(left - r.left, r.right - right).toFixed(1)} px past its box`);
              cut = true;
            }
            if (clipsX) {
              seen.left = Math.max(seen.left, left);
              seen.right = Math.min(seen.right, right);
            }
            if (clipsY) {
              seen.top = Math.max(seen.top, top);
              seen.bottom = Math.min(seen.bottom, bottom);
            }
          }
          if (seen.right - seen.left > 0 && seen.bottom - seen.top > 0) controls.push([el, seen]);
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

/**
 * The texts of each label row of the logic diagram as drawn: their text and their left and right edges,
 * in the label column's px; with the column's width and that of the diagram's view.
 */
export const diagramLabels = (page) =>
  page.locator(".logic-labels").evaluate((svg) => {
    const box = svg.getBoundingClientRect();
    const rows = [...svg.querySelectorAll("g.diagram-label")].map((g) =>
      [...g.querySelectorAll("text")]
        .filter((t) => t.textContent !== "")
        .map((t) => {
          const range = document.createRange();
          range.selectNodeContents(t);
          const r = range.getBoundingClientRect();
          const b = r.width > 0 ? r : t.getBoundingClientRect();
          return { text: t.textContent, left: b.left - box.left, right: b.right - box.left };
        }),
    );
    return { width: box.width, view: svg.parentElement.clientWidth, rows };
  });
