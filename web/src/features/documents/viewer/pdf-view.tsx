import type { PDFDocumentProxy } from "pdfjs-dist";
import { Minus, Plus } from "lucide-react";
import "./viewer.css";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { FindBar, IconButton } from "./find-bar";
import { ZOOM_MAX, ZOOM_MIN, pdfScale, steppedZoom, zoomPercent } from "./layout";
import type { FindTarget } from "./find-target";
import { PageTexts, type DocumentText } from "./page-texts";
import { PdfPageSet, openPdf, readPageStrings } from "./pdf-renderer";
import { useFind } from "./use-find";
import { useWidthSettled } from "./use-width-settled";
import { DisplayArea, type BytesRead } from "./display-area";

// A PDF drawn page by page under a layer of selectable text, with the find
// bar, zoom and the current page.
export function PdfView({ bytes, quote }: { bytes: BytesRead; quote: string | undefined }) {
  const { t } = useTranslation("documents");
  const scrollRef = useRef<HTMLDivElement>(null);
  const pagesRef = useRef<HTMLDivElement>(null);
  const pageSet = useRef<PdfPageSet | null>(null);
  const [pdf, setPdf] = useState<PDFDocumentProxy>();
  const [renderError, setRenderError] = useState<string>();
  const [zoom, setZoom] = useState(1);
  const [pageCount, setPageCount] = useState(0);
  const [page, setPage] = useState(0);
  const [renderToken, setRenderToken] = useState(0);
  const width = useWidthSettled(
    scrollRef,
    useCallback(() => pageSet.current?.update(), []),
  );

  useEffect(() => {
    if (!bytes.data) return;
    setRenderError(undefined);
    setPageCount(0);
    setZoom(1);
    let current = true;
    const loading = openPdf(bytes.data);
    loading.promise.then(
      (document) => current && setPdf(document),
      (error: unknown) => current && setRenderError(error instanceof Error ? error.message : String(error)),
    );
    return () => {
      current = false;
      setPdf(undefined);
      // Ended once its opening has settled, loaded or failed: a task ended
      // while the worker is still taking the document in never tells the
      // worker to let it go, and the worker then keeps its copy of the file
      // for the page's life. The opening itself is short (the pages are
      // read when drawn), and what was drawing stops with the page set.
      const ignore = () => undefined;
      void loading.promise
        .then(ignore, ignore)
        .then(() => loading.destroy())
        .catch(ignore);
    };
  }, [bytes.data]);

  // The document's text, read only when a search first asks for it, then
  // kept as plain strings while the document is open.
  const pageTexts = useMemo(() => pdf && new PageTexts(pdf.numPages, (n) => readPageStrings(pdf, n)), [pdf]);
  const target = useMemo((): FindTarget => {
    let text: DocumentText = { runs: [], pageStarts: [] };
    return {
      texts: async () => {
        if (!pageTexts) return [];
        text = await pageTexts.read();
        return text.runs;
      },
      show: (matches) => pageSet.current?.highlight(matches, text),
      reveal: (match) => pageSet.current?.reveal(match) ?? Promise.resolve([]),
    };
  }, [pageTexts]);

  useEffect(() => {
    const container = pagesRef.current;
    const area = scrollRef.current;
    if (!pdf || !container || !area || width === 0) return;
    const set = new PdfPageSet(
      pdf,
      container,
      area,
      {
        onLaid: (count) => {
          setPageCount(count);
          setRenderToken((token) => token + 1);
        },
        onCurrentPage: setPage,
      },
      t("viewer.pictureTooLarge"),
    );
    pageSet.current = set;
    let current = true;
    void pdf
      .getPage(1)
      .then((first) => set.lay(pdfScale(width, first.getViewport({ scale: 1 }).width, zoom)))
      .catch((error: unknown) => current && setRenderError(error instanceof Error ? error.message : String(error)));
    return () => {
      current = false;
      set.dispose();
      if (pageSet.current === set) pageSet.current = null;
    };
  }, [pdf, width, zoom, t]);

  const find = useFind({ scrollRef, target, renderToken, quote });

  const changeZoom = (direction: 1 | -1) => {
    const next = steppedZoom(zoom, direction);
    if (next !== zoom) setZoom(next);
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex flex-wrap items-center justify-between gap-2 border-b border-line px-4 py-2">
        <FindBar find={find} />
        <div className="flex items-center gap-1">
          <IconButton label={t("viewer.zoomOutAriaLabel")} disabled={zoom <= ZOOM_MIN} onClick={() => changeZoom(-1)}>
            <Minus aria-hidden="true" className="size-4" />
          </IconButton>
          <span className="w-12 text-center font-record text-xs">{zoomPercent(zoom)}%</span>
          <IconButton label={t("viewer.zoomInAriaLabel")} disabled={zoom >= ZOOM_MAX} onClick={() => changeZoom(1)}>
            <Plus aria-hidden="true" className="size-4" />
          </IconButton>
          {pageCount > 0 && (
            <span className="ml-2 font-record text-xs text-ink-2">
              {t("viewer.pageIndicator", { page, total: pageCount })}
            </span>
          )}
        </div>
      </div>
      <DisplayArea
        scrollRef={scrollRef}
        bytes={bytes}
        renderError={renderError}
        onScroll={() => pageSet.current?.scrolled()}
      >
        <div ref={pagesRef} className="pn-pdf-pages" />
      </DisplayArea>
    </div>
  );
}
