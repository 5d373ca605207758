// A small grid of palette letters from which the module pictures are drawn.

export const PALETTE: Record<string, string> = {
  r: "#ff2b2b",
  d: "#a3161a",
  w: "#f5f5f5",
  g: "#7c8291",
  k: "#1b1d26",
  y: "#ffc83d",
  n: "#2ee86b",
  b: "#4aa3ff",
};

export class PixelGrid {
  readonly cells: (string | null)[][];

  constructor(
    readonly width = 16,
    readonly height = 16,
  ) {
    this.cells = Array.from({ length: height }, () => Array<string | null>(width).fill(null));
  }

  set(x: number, y: number, c: string): this {
    const cx = Math.round(x);
    const cy = Math.round(y);
    if (cx >= 0 && cy >= 0 && cx < this.width && cy < this.height) this.cells[cy][cx] = c;
    return this;
  }

  get(x: number, y: number): string | null {
    return this.cells[y]?.[x] ?? null;
  }

  rect(x: number, y: number, w: number, h: number, c: string): this {
    for (let j = 0; j < h; j++) for (let i = 0; i < w; i++) this.set(x + i, y + j, c);
    return this;
  }

  frame(x: number, y: number, w: number, h: number, c: string): this {
    for (let i = 0; i < w; i++) this.set(x + i, y, c).set(x + i, y + h - 1, c);
    for (let j = 0; j < h; j++) this.set(x, y + j, c).set(x + w - 1, y + j, c);
    return this;
  }

  line(x0: number, y0: number, x1: number, y1: number, c: string): this {
    const steps = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0), 1);
    for (let i = 0; i <= steps; i++) {
      this.set(x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps, c);
    }
    return this;
  }

  circle(cx: number, cy: number, r: number, c: string, filled = true): this {
    for (let y = 0; y < this.height; y++) {
      for (let x = 0; x < this.width; x++) {
        const dist = Math.hypot(x - cx, y - cy);
        if (filled ? dist <= r + 0.3 : Math.abs(dist - r) < 0.55) this.set(x, y, c);
      }
    }
    return this;
  }

  /** Copies rows of letters starting at (x, y); "." (and a blank) leave a cell unchanged. */
  rows(x: number, y: number, lines: string[]): this {
    lines.forEach((line, j) => {
      [...line].forEach((ch, i) => {
        if (ch !== "." && ch !== " ") this.set(x + i, y + j, ch);
      });
    });
    return this;
  }

  filledCount(): number {
    return this.cells.reduce((n, row) => n + row.filter((c) => c !== null).length, 0);
  }
}
