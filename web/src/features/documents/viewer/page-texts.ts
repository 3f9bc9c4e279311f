import type { SpanMatch } from "../../../lib/ipc";

// The text of a PDF as the find searches it: the strings of every page's text
// items, in page order, one run per item, so that run n of page p is the n-th
// text element of that page's text layer whenever the layer is shown. Plain
// strings only: the renderer's text items (positions, fonts) are read again
// for the few pages near the view.
export interface DocumentText {
  runs: string[];
  // Index in `runs` of the first run of page p (from 1) at `pageStarts[p - 1]`;
  // one more entry at the end holds the number of runs.
  pageStarts: number[];
}

// Reads the document's text the first time a search asks for it, one page at
// a time, and keeps it for as long as the document is open. Opening a
// document, drawing it and scrolling through it read none of it.
export class PageTexts {
  private reading: Promise<DocumentText> | null = null;

  constructor(
    private readonly pageCount: number,
    // The item strings of page p; a page whose text cannot be read has none.
    private readonly readPage: (page: number) => Promise<string[]>,
  ) {}

  read(): Promise<DocumentText> {
    this.reading ??= this.readAll();
    return this.reading;
  }

  private async readAll(): Promise<DocumentText> {
    const runs: string[] = [];
    const pageStarts: number[] = [];
    for (let page = 1; page <= this.pageCount; page++) {
      pageStarts.push(runs.length);
      let strings: string[];
      try {
        strings = await this.readPage(page);
      } catch {
        strings = [];
      }
      for (const text of strings) runs.push(text);
    }
    pageStarts.push(runs.length);
    return { runs, pageStarts };
  }
}

// The page (from 1) that holds run `runIndex`; 0 when no page does.
export function pageOfRun(pageStarts: readonly number[], runIndex: number): number {
  const pages = pageStarts.length - 1;
  if (runIndex < 0 || pages < 1 || runIndex >= pageStarts[pages]) return 0;
  let low = 0;
  let high = pages - 1;
  // The last page whose first run is at or before the run; empty pages share
  // their start with the next page, which is the one that holds it.
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (pageStarts[middle] <= runIndex) low = middle;
    else high = middle - 1;
  }
  return low + 1;
}

// The part of each match that lies on page `page`, with run indexes counted
// from the page's first run; `match` is the match's place in the whole list.
// Matches with nothing on the page are left out.
export function matchesOnPage(
  matches: readonly SpanMatch[],
  pageStarts: readonly number[],
  page: number,
): { match: number; part: SpanMatch }[] {
  const first = pageStarts[page - 1];
  const end = pageStarts[page];
  if (first === undefined || end === undefined) return [];
  const found: { match: number; part: SpanMatch }[] = [];
  matches.forEach((match, index) => {
    const slices = match.slices
      .filter((slice) => slice.runIndex >= first && slice.runIndex < end)
      .map((slice) => ({ ...slice, runIndex: slice.runIndex - first }));
    if (slices.length > 0) found.push({ match: index, part: { slices } });
  });
  return found;
}
