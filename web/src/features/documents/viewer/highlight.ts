import type { SpanMatch } from "../../../lib/ipc";

// Marking found passages in the displayed document. The native matcher counts
// characters in Unicode code points, the DOM in UTF-16 units; everything that
// touches a text node converts here.

// One searchable piece of the display: the text node highlights go into and
// the text sent to the matcher. A node that is not on the page (an element
// whose first child is not text) still counts for matching but shows nothing.
export interface TextRun {
  node: Text;
  text: string;
  // The run as the document's extracted text reads it, when that differs from
  // what is shown: a tracked deletion is shown but was never part of the text
  // a quote was checked against, so it reads as nothing there.
  quoteText?: string;
}

const HIGHLIGHT_SELECTOR = "mark.pn-highlight";

// The UTF-16 offset of the code point at `codePoints` in `text`, or the
// text's length when it has fewer code points.
export function utf16Offset(text: string, codePoints: number): number {
  let offset = 0;
  for (let seen = 0; seen < codePoints && offset < text.length; seen++) {
    const unit = text.charCodeAt(offset);
    const pair = unit >= 0xd800 && unit <= 0xdbff && offset + 1 < text.length;
    offset += pair && isLowSurrogate(text.charCodeAt(offset + 1)) ? 2 : 1;
  }
  return offset;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

// Puts every highlighted piece back into its place and joins the text nodes
// it was split into, so the runs read as before the search.
export function clearHighlights(root: HTMLElement): void {
  const parents = new Set<Node>();
  for (const mark of Array.from(root.querySelectorAll(HIGHLIGHT_SELECTOR))) {
    const parent = mark.parentNode;
    if (!parent) continue;
    while (mark.firstChild) parent.insertBefore(mark.firstChild, mark);
    parent.removeChild(mark);
    parents.add(parent);
  }
  for (const parent of parents) parent.normalize();
}

// Wraps every slice of every match in a highlight and gives, per match, its
// highlights in slice order. Slices of one run are cut from the last to the
// first, so an earlier offset still points into the node that holds it. A
// match whose slices could not be shown (a run that is not on the page) still
// counts, with no highlight.
export function highlightMatches(runs: readonly TextRun[], matches: readonly SpanMatch[]): HTMLElement[][] {
  type Slice = { start: number; length: number; mark: HTMLElement | null };
  const perMatch: Slice[][] = matches.map(() => []);
  const byRun = new Map<number, Slice[]>();
  matches.forEach((match, index) => {
    for (const slice of match.slices) {
      if (slice.charLen <= 0 || runs[slice.runIndex] === undefined) continue;
      const entry: Slice = { start: slice.charStart, length: slice.charLen, mark: null };
      perMatch[index].push(entry);
      const list = byRun.get(slice.runIndex) ?? [];
      list.push(entry);
      byRun.set(slice.runIndex, list);
    }
  });
  for (const [runIndex, slices] of byRun) {
    const node = runs[runIndex].node;
    slices.sort((a, b) => b.start - a.start);
    for (const slice of slices) slice.mark = wrapSlice(node, slice.start, slice.length);
  }
  return perMatch.map((slices) => slices.flatMap((slice) => (slice.mark ? [slice.mark] : [])));
}

// Tags a match's highlights with its place in the list of matches, so that
// they can be found again however the display has changed since.
export function markMatch(marks: readonly HTMLElement[], match: number): void {
  for (const mark of marks) mark.dataset.match = String(match);
}

// The highlights of match `match` under `root`, in document order.
export function marksOfMatch(root: HTMLElement, match: number): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(`${HIGHLIGHT_SELECTOR}[data-match="${match}"]`));
}

function wrapSlice(node: Text, codePointStart: number, codePointLength: number): HTMLElement | null {
  const text = node.data;
  const start = utf16Offset(text, codePointStart);
  if (start >= text.length || !node.parentNode) return null;
  const end = Math.min(utf16Offset(text, codePointStart + codePointLength), text.length);
  node.splitText(end);
  const middle = node.splitText(start);
  const mark = node.ownerDocument.createElement("mark");
  mark.className = "pn-highlight";
  middle.parentNode!.insertBefore(mark, middle);
  mark.appendChild(middle);
  return mark;
}
