// The font size that fits a one-line value into a box: the size it has, scaled by the room there is
// over the room it takes (a line's width grows with its font size), in half pixels, never above the
// size it has.

/** The size a value of `size` px that is `needed` px wide takes to fit into `available` px. */
export function fittedFontSize(size: number, available: number, needed: number): number {
  if (!(needed > available) || !(available > 0) || !(size > 0)) return size;
  return Math.floor(((size * available) / needed) * 2) / 2;
}
