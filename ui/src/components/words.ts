// Counted nouns in words: "1 threat", "2 threats".

/** The noun for a count: `one` for exactly 1, else `many` (the noun with an "s" unless given). */
export function plural(n: number | null | undefined, one: string, many = `${one}s`): string {
  return n === 1 ? one : many;
}

/** The count and its noun: "1 risk", "12 risks"; the count as given in `text` when it is formatted. */
export function counted(n: number | null | undefined, one: string, many = `${one}s`, text = String(n ?? 0)): string {
  return `${text} ${plural(n, one, many)}`;
}
