// Draws a pixel picture as a square image on the dark sprite background. Each picture is turned into
// an SVG image once per grid, size and variant and then reused.
import { PALETTE } from "./pixelGrid";
import type { PixelGrid } from "./pixelGrid";
import { logoGrid, spriteGrid } from "./motifs";

const images = new WeakMap<PixelGrid, Map<string, string>>();

const fmt = (n: number) => String(Math.round(n * 1000) / 1000);

/** The picture as an SVG document. */
export function pixelSvg(grid: PixelGrid, size: number, dimmed = false): string {
  const n = grid.width;
  const radius = (Math.max(4, size / 8) * n) / size;
  const glow = size >= 30;
  const cells: string[] = [];
  const lights: string[] = [];
  for (let y = 0; y < grid.height; y++) {
    for (let x = 0; x < grid.width; x++) {
      const c = grid.cells[y][x];
      if (!c) continue;
      const fill = dimmed ? PALETTE.g : (PALETTE[c] ?? PALETTE.g);
      cells.push(`<rect x="${fmt(x + 0.07)}" y="${fmt(y + 0.07)}" width="0.86" height="0.86" rx="0.18" fill="${fill}"/>`);
      lights.push(`<rect x="${fmt(x + 0.14)}" y="${fmt(y + 0.14)}" width="0.3" height="0.3" rx="0.08"/>`);
    }
  }
  const filter = glow
    ? `<defs><filter id="g" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="0.35" result="b"/>` +
      `<feMerge><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge></filter></defs>`
    : "";
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${n} ${n}">${filter}` +
    `<rect width="${n}" height="${n}" rx="${fmt(radius)}" fill="#07070a"/>` +
    `<g${glow ? ' filter="url(#g)"' : ""}>${cells.join("")}</g>` +
    `<g fill="#fff" opacity="0.28">${lights.join("")}</g></svg>`
  );
}

export function pixelImageUrl(grid: PixelGrid, size: number, dimmed = false): string {
  let bySize = images.get(grid);
  if (!bySize) {
    bySize = new Map();
    images.set(grid, bySize);
  }
  const key = `${size}:${dimmed ? 1 : 0}`;
  let url = bySize.get(key);
  if (!url) {
    url = `data:image/svg+xml,${encodeURIComponent(pixelSvg(grid, size, dimmed))}`;
    bySize.set(key, url);
  }
  return url;
}

export function PixelImage({ grid, size, dimmed = false, title }: { grid: PixelGrid; size: number; dimmed?: boolean; title?: string }) {
  return (
    <img
      className="sprite"
      src={pixelImageUrl(grid, size, dimmed)}
      width={size}
      height={size}
      alt={title ?? ""}
      draggable={false}
      style={{ opacity: dimmed ? 0.45 : 1, display: "block", flex: "none" }}
    />
  );
}

export function ModuleSprite({ id, size = 24, dimmed = false }: { id: string; size?: number; dimmed?: boolean }) {
  return <PixelImage grid={spriteGrid(id)} size={size} dimmed={dimmed} />;
}

export function AppLogo({ size = 40 }: { size?: number }) {
  return <PixelImage grid={logoGrid()} size={size} title="Norvo" />;
}
