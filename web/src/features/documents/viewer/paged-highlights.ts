import type { SpanMatch } from "../../../lib/ipc";
import { clearHighlights, highlightMatches, markMatch, marksOfMatch, type TextRun } from "./highlight";
import { matchesOnPage, pageOfRun, type DocumentText } from "./page-texts";

// The find's matches over a document whose text is on the page only for the
// pages near the view. The matches cover the whole document; a page's share
// is marked when its text is shown, and goes with its text when it is taken
// away, so the marks on the page are always those of the pages shown.
export class PagedHighlights {
  private matches: readonly SpanMatch[] = [];
  private text: DocumentText = { runs: [], pageStarts: [] };

  // `root` holds every page's text.
  constructor(private readonly root: HTMLElement) {}

  // Replaces the matches (none clears them); `shown` gives the runs of every
  // page whose text is on the page now.
  set(matches: readonly SpanMatch[], text: DocumentText, shown: Iterable<[number, TextRun[]]>): void {
    clearHighlights(this.root);
    this.matches = matches;
    this.text = text;
    for (const [page, runs] of shown) this.pageShown(page, runs);
  }

  // Page `page`'s text has just been put on the page, one run per text item.
  pageShown(page: number, runs: readonly TextRun[]): void {
    if (this.matches.length === 0) return;
    const parts = matchesOnPage(this.matches, this.text.pageStarts, page);
    const marks = highlightMatches(
      runs,
      parts.map(({ part }) => part),
    );
    marks.forEach((group, index) => markMatch(group, parts[index].match));
  }

  // The page that holds the start of match `match`; 0 when there is none.
  pageOf(match: number): number {
    const first = this.matches[match]?.slices.find((slice) => slice.charLen > 0);
    return first ? pageOfRun(this.text.pageStarts, first.runIndex) : 0;
  }

  marksOf(match: number): HTMLElement[] {
    return marksOfMatch(this.root, match);
  }
}
