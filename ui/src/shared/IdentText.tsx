// A running text holding project or activity IDs, each of them kept on one line.
import { Fragment } from "react";

/** `text` with each occurrence of `ids` drawn whole on one line (the `ident` class); the rest as it is. */
export function IdentText({ text, ids }: { text: string; ids: readonly string[] }) {
  const wanted = ids.filter((id) => id !== "");
  if (wanted.length === 0) return text;
  const parts: { text: string; id: boolean }[] = [];
  let rest = text;
  while (rest !== "") {
    let at = -1;
    let found = "";
    for (const id of wanted) {
      const i = rest.indexOf(id);
      if (i >= 0 && (at < 0 || i < at || (i === at && id.length > found.length))) {
        at = i;
        found = id;
      }
    }
    if (at < 0) {
      parts.push({ text: rest, id: false });
      break;
    }
    if (at > 0) parts.push({ text: rest.slice(0, at), id: false });
    parts.push({ text: found, id: true });
    rest = rest.slice(at + found.length);
  }
  return parts.map((p, i) =>
    p.id ? (
      <span key={i} className="ident">
        {p.text}
      </span>
    ) : (
      <Fragment key={i}>{p.text}</Fragment>
    ),
  );
}
