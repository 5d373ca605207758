// Draws a pixel picture as a square SVG image on the dark sprite background.
import { useId } from "react";
import type { ReactElement } from "react";
import { PALETTE } from "./pixelGrid";
import type { PixelGrid } from "./pixelGrid";
import { logoGrid, spriteGrid } from "./motifs";

export function PixelImage({ grid, size, dimmed = false, title }: { grid: PixelGrid; size: number; dimmed?: boolean; title?: string }) {
  const uid = useId().replace(/:/g, "");
  const cell = 1;
  const n = grid.width;
  const radius = Math.max(4, size / 8) * (n / size);
  const glow = size >= 30;
  const rects: ReactElement[] = [];
  const highlights: ReactElement[] = [];
  for (let y = 0; y < grid.height; y++) {
    for (let x = 0; x < grid.width; x++) {
      const c = grid.cells[y][x];
      if (!c) continue;
      const fill = dimmed ? PALETTE.g : (PALETTE[c] ?? PALETTE.g);
      rects.push(
        <rect key={`${x}-${y}`} x={x + 0.07} y={y + 0.07} width={0.86} height={0.86} rx={0.18} fill={fill} />,
      );
      highlights.push(
        <rect key={`h${x}-${y}`} x={x + 0.14} y={y + 0.14} width={0.3} height={0.3} rx={0.08} fill="#fff" opacity={0.28} />,
      );
    }
  }
  return (
    <svg
      width={size}
      height={size}
      viewBox={`0 0 ${n} ${n}`}
      role="img"
      aria-label={title}
      style={{ opacity: dimmed ? 0.45 : 1, display: "block", flex: "none" }}
      className="sprite"
    >
      {glow && (
        <defs>
          <filter id={`glow${uid}`} x="-20%" y="-20%" width="140%" height="140%">
            <feGaussianBlur stdDeviation={0.35 * cell} result="blur" />
            <feMerge>
              <feMergeNode in="blur" />
              <feMergeNode in="SourceGraphic" />
            </feMerge>
          </filter>
        </defs>
      )}
      <rect x={0} y={0} width={n} height={n} rx={radius} fill="#07070a" />
      <g filter={glow ? `url(#glow${uid})` : undefined}>{rects}</g>
      <g>{highlights}</g>
    </svg>
  );
}

export function ModuleSprite({ id, size = 24, dimmed = false }: { id: string; size?: number; dimmed?: boolean }) {
  return <PixelImage grid={spriteGrid(id)} size={size} dimmed={dimmed} />;
}

export function AppLogo({ size = 40 }: { size?: number }) {
  return <PixelImage grid={logoGrid()} size={size} title="Norvo" />;
}
