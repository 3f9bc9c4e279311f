import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { documentsApi, type SpanMatch } from "../../../lib/ipc";
import type { FindTarget } from "./find-target";
import { FIND_DELAY_MS, FLASH_MS, centredScrollTop } from "./layout";

export interface FindOptions {
  // The element that scrolls the displayed document.
  scrollRef: RefObject<HTMLElement | null>;
  // What is searched and marked; read afresh at each search.
  target: FindTarget;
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
// answer is marked, and the first match is brought into view.
export function useFind({ scrollRef, target, renderToken, quote }: FindOptions): FindState {
  const [text, setText] = useState("");
  const [needle, setNeedle] = useState("");
  const [total, setTotal] = useState(0);
  const [index, setIndex] = useState(-1);
  const appliedQuote = useRef<string | undefined>(undefined);
  const targetRef = useRef(target);
  targetRef.current = target;
  // Bringing a match into view may wait for its page; only the latest
  // request flashes when its marks arrive.
  const revealTurn = useRef(0);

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
    (marks: HTMLElement[]) => {
      const area = scrollRef.current;
      if (marks.length === 0 || !area) return;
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

  const reveal = useCallback(
    (match: number) => {
      const turn = ++revealTurn.current;
      void targetRef.current.reveal(match).then((marks) => {
        if (turn === revealTurn.current) flash(marks);
      });
    },
    [flash],
  );

  useEffect(() => {
    const target = targetRef.current;
    target.show([]);
    revealTurn.current++;
    setTotal(0);
    setIndex(-1);
    if (needle === "") return;
    let current = true;
    const quoted = needle === appliedQuote.current?.trim() ? needle : undefined;
    void (async () => {
      const texts = await target.texts(quoted !== undefined).catch((): string[] => []);
      if (!current || texts.length === 0) return;
      const found = await searchRuns(texts, needle, quoted);
      if (!current) return;
      target.show(found);
      setTotal(found.length);
      if (found.length === 0) return;
      setIndex(0);
      reveal(0);
    })();
    return () => {
      current = false;
    };
  }, [needle, renderToken, reveal]);

  const step = useCallback(
    (direction: 1 | -1) => {
      if (total === 0) return;
      const nextIndex = (index + direction + total) % total;
      setIndex(nextIndex);
      reveal(nextIndex);
    },
    [index, total, reveal],
  );

  return {
    text,
    setText,
    index,
    total,
    next: () => step(1),
    previous: () => step(-1),
  };
}

// Every occurrence of the needle; a failed call finds nothing. A quote from a
// citation may join fragments with an ellipsis, which a plain search only finds
// where the text reads so; when it finds nothing, the quote is located by its
// fragments instead, as the citation check located it, and shown as one match.
async function searchRuns(texts: string[], needle: string, quote: string | undefined): Promise<SpanMatch[]> {
  try {
    const found = await documentsApi.findInRuns(texts, needle);
    if (found.length > 0 || quote === undefined) return found;
    const located = await documentsApi.locateQuoteInRuns(texts, quote);
    return located ? [located] : [];
  } catch {
    return [];
  }
}
