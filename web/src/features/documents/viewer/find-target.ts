import type { SpanMatch } from "../../../lib/ipc";
import { clearHighlights, highlightMatches, markMatch, marksOfMatch, type TextRun } from "./highlight";

// What the find bar searches and marks: a document shown whole (DOCX) or a
// few pages at a time (PDF). The find calls `texts`, then `show` with the
// matches in those texts, then `reveal` for the match it makes current.
export interface FindTarget {
  // Every run of the document, in document order: what the matcher searches.
  // Any marks from an earlier search are gone by the time this answers.
  // `forQuote`: the runs as the extracted text reads them, which is what a
  // cited quote was found in.
  texts(forQuote: boolean): Promise<string[]>;
  // Marks the matches in the runs of the last `texts` answer; none clears.
  show(matches: readonly SpanMatch[]): void;
  // Brings match `match` near enough to the view for its marks to be on the
  // page and gives them; none when it cannot be shown.
  reveal(match: number): Promise<HTMLElement[]>;
}

// A document whose whole text is on the page under `root`, read as runs by
// `collectRuns` (the same nodes each time, until the display changes).
export function wholeDisplay(root: () => HTMLElement | null, collectRuns: () => TextRun[]): FindTarget {
  let runs: TextRun[] = [];
  return {
    texts: (forQuote) => {
      const element = root();
      if (element) clearHighlights(element);
      runs = element ? collectRuns() : [];
      return Promise.resolve(runs.map((run) => (forQuote ? (run.quoteText ?? run.text) : run.text)));
    },
    show: (matches) => {
      const element = root();
      if (!element) return;
      clearHighlights(element);
      highlightMatches(runs, matches).forEach((marks, match) => markMatch(marks, match));
    },
    reveal: (match) => {
      const element = root();
      return Promise.resolve(element ? marksOfMatch(element, match) : []);
    },
  };
}
