import { renderAsync } from "docx-preview";
import "./viewer.css";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { DisplayArea, type BytesRead } from "./display-area";
import { FindBar } from "./find-bar";
import { wholeDisplay } from "./find-target";
import { docxTextRuns, keepNoBreakHyphens } from "./docx-text";
import { docxZoom } from "./layout";
import { useFind } from "./use-find";
import { useWidthSettled } from "./use-width-settled";

// A DOCX laid out as pages of HTML, tracked changes shown, with the find bar.
export function DocxView({ bytes, quote }: { bytes: BytesRead; quote: string | undefined }) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const stylesRef = useRef<HTMLDivElement>(null);
  const [renderError, setRenderError] = useState<string>();
  const [renderToken, setRenderToken] = useState(0);
  const width = useWidthSettled(scrollRef);

  const fit = useCallback(() => {
    const content = contentRef.current;
    const area = scrollRef.current;
    if (!content || !area) return;
    const sections = Array.from(content.querySelectorAll<HTMLElement>(".docx-wrapper > section.docx"));
    for (const section of sections) section.style.removeProperty("zoom");
    const widest = Math.max(0, ...sections.map((section) => section.offsetWidth));
    const zoom = docxZoom(area.clientWidth, widest);
    if (zoom !== undefined) for (const section of sections) section.style.setProperty("zoom", String(zoom));
  }, []);

  useEffect(() => {
    const content = contentRef.current;
    const styles = stylesRef.current;
    if (!bytes.data || !content || !styles) return;
    setRenderError(undefined);
    content.replaceChildren();
    styles.replaceChildren();
    let current = true;
    renderAsync(bytes.data.slice(), content, styles, {
      inWrapper: true,
      renderChanges: true,
      // Pictures and fonts as data: addresses; the page's policy refuses blob:.
      useBase64URL: true,
    }).then(
      () => {
        if (!current) return;
        keepNoBreakHyphens(content);
        fit();
        setRenderToken((token) => token + 1);
      },
      (error: unknown) => current && setRenderError(error instanceof Error ? error.message : String(error)),
    );
    return () => {
      current = false;
    };
  }, [bytes.data, fit]);

  useEffect(() => {
    if (width > 0) fit();
  }, [width, fit]);

  const target = useMemo(
    () =>
      wholeDisplay(
        () => contentRef.current,
        () => docxTextRuns(contentRef.current),
      ),
    [],
  );
  const find = useFind({ scrollRef, target, renderToken, quote });

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex items-center gap-2 border-b border-line px-4 py-2">
        <FindBar find={find} />
      </div>
      <DisplayArea scrollRef={scrollRef} bytes={bytes} renderError={renderError}>
        <div ref={stylesRef} hidden />
        <div ref={contentRef} className="pn-docx-content" />
      </DisplayArea>
    </div>
  );
}
