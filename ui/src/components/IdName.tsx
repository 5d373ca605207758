import "./tableFit.css";

/**
 * An activity's (or a risk's) ID and name in a table cell: the ID in bold and whole, the name beside it
 * (or, `stacked`, below it in small muted text) cut with an ellipsis to the room the column leaves, the
 * whole text in its tooltip. The name adds nothing to the column's width, so a table of such cells fits
 * its box.
 */
export function IdName({ code, name, stacked = false }: { code: string; name: string | null | undefined; stacked?: boolean }) {
  return (
    <div className={`id-name${stacked ? " stacked" : ""}`}>
      <b className="ident">{code}</b>{" "}
      {name ? (
        <span className={`id-name-text${stacked ? " muted" : ""}`} title={`${code} ${name}`}>
          {name}
        </span>
      ) : null}
    </div>
  );
}
