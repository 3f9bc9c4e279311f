import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { documentsApi, type SpanMatch } from "../../../lib/ipc";
import { clearHighlights, highlightMatches, type TextRun } from "./highlight";
import { FIND_DELAY_MS, FLASH_MS, centredScrollTop } from "./layout";

export interface FindOptions {
  // The element that holds the displayed text (highlights are made and removed
  // inside it) and the element that scrolls it.
  contentRef: RefObject<HTMLElement | null>;
  scrollRef: RefObject<HTMLElement | null>;
  // The runs of what is displayed now, in document order.
  collectRuns: () => TextRun[];
  // Grows after every complete rendering; each change searches again.
  renderToken: number;
  // The route's quote: applied once as the find text whenever it changes.
  quote: string | undefined;
}

export interface FindState {
  text: string;
  setText: (text: string) => void;
  // Index of the current match, -1 with none.
  index: number;
  total: number;
  next: () => void;
  previous: () => void;
}

// The find bar's behaviour, shared by the PDF and DOCX views: the text is
// searched 250 ms after its last change and after every rendering, the
// answer is highlighted, and the first match is brought into view.
export function useFind({ contentRef, scrollRef, collectRuns, renderToken, quote }: FindOptions): FindState {
  const [text, setText] = useState("");
  const [needle, setNeedle] = useState("");
  const [matches, setMatches] = useState<HTMLElement[][]>([]);
  const [index, setIndex] = useState(-1);
  const appliedQuote = useRef<string | undefined>(undefined);
  const collect = useRef(collectRuns);
  collect.current = collectRuns;

  useEffect(() => {
    if (quote === undefined || quote === appliedQuote.current) return;
    appliedQuote.current = quote;
    setText(quote);
  }, [quote]);

  useEffect(() => {
    const timer = setTimeout(() => setNeedle(text.trim()), FIND_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text]);

  const flash = useCallback(
    (marks: HTMLElement[] | undefined) => {
      const area = scrollRef.current;
      if (!marks || marks.length === 0 || !area) return;
      const areaBox = area.getBoundingClientRect();
      const markBox = marks[0].getBoundingClientRect();
      area.scrollTo({
        top: centredScrollTop(area.scrollTop, areaBox.top, areaBox.height, markBox.top, markBox.height),
        behavior: "smooth",
      });
      for (const mark of marks) mark.classList.add("pn-flash");
      setTimeout(() => {
        for (const mark of marks) mark.classList.remove("pn-flash");
      }, FLASH_MS);
    },
    [scrollRef],
  );

  useEffect(() => {
    const content = contentRef.current;
    if (content) clearHighlights(content);
    setMatches([]);
    setIndex(-1);
    const runs = collect.current();
    if (needle === "" || runs.length === 0 || !content) return;
    let current = true;
    const quoted = needle === appliedQuote.current?.trim() ? needle : undefined;
    void searchRuns(runs, needle, quoted).then((found) => {
      if (!current) return;
      const grouped = highlightMatches(runs, found);
      setMatches(grouped);
      if (grouped.length === 0) return;
      setIndex(0);
      flash(grouped[0]);
    });
    return () => {
      current = false;
    };
  }, [needle, renderToken, contentRef, flash]);

  const step = useCallback(
    (direction: 1 | -1) => {
      if (matches.length === 0) return;
      const nextIndex = (index + direction + matches.length) % matches.length;
      setIndex(nextIndex);
      flash(matches[nextIndex]);
    },
    [index, matches, flash],
  );

  return {
    text,
    setText,
    index,
    total: matches.length,
    next: () => step(1),
    previous: () => step(-1),
  };
}

// Every occurrence of the needle; a failed call finds nothing. A quote from a
// citation may join fragments with an ellipsis, which a plain search only finds
// where the text reads so; when it finds nothing, the quote is located by its
// fragments instead, as the citation check located it, and shown as one match.
async function searchRuns(runs: readonly TextRun[], needle: string, quote: string | undefined): Promise<SpanMatch[]> {
  const texts = runs.map((run) => run.text);
  try {
    const found = await documentsApi.findInRuns(texts, needle);
    if (found.length > 0 || quote === undefined) return found;
    const located = await documentsApi.locateQuoteInRuns(texts, quote);
    return located ? [located] : [];
  } catch {
    return [];
  }
}
