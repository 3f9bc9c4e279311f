import {
  PDFWorker,
  TextLayer,
  getDocument,
  type PDFDocumentLoadingTask,
  type PDFDocumentProxy,
  type PDFPageProxy,
  type PageViewport,
  type RenderTask,
} from "pdfjs-dist";
import type { TextContent } from "pdfjs-dist/types/src/display/api";
import type { SpanMatch } from "../../../lib/ipc";
import type { TextRun } from "./highlight";
import { TEXT_DELAY_MS, currentPage, pagesToDraw, type PageBand } from "./layout";
import type { DocumentText } from "./page-texts";
import { PagedHighlights } from "./paged-highlights";
import { MAX_PICTURE_PIXELS, PAGE_BYTES, PICTURE_LEFT_OUT, drawingRatio } from "./picture-limits";

// The worker is a module of the app's own origin (see pdf-worker.ts), so the
// renderer runs as a real worker (parsing never blocks the page). One serves
// the documents opened one after another for the page's whole life.
let worker: Worker | null = null;
function rendererWorker(): Worker {
  worker ??= new Worker(new URL("./pdf-worker.ts", import.meta.url), { type: "module" });
  return worker;
}

// The renderer's handle on that worker, made once and handed to every open.
// Left to find the worker by itself (a global port), each document's loading
// task takes a handle of its own and ends it with the document, and an open
// that comes while an earlier document is still being ended throws ("the
// worker is being destroyed"): switching documents quickly then broke the
// viewer. A handle the renderer is given is never ended by a document.
let handle: PDFWorker | null = null;
function rendererHandle(): PDFWorker {
  handle ??= PDFWorker.create({ port: rendererWorker() });
  return handle;
}

// The renderer's files beside /assets/ (see the build's copy of them); each
// address must end with "/".
const filesBase = () => new URL("/pdfjs/", window.location.href).href;

// Opens a PDF from a copy of its bytes (the renderer takes the buffer over).
// The task's `promise` gives the document and `destroy()` ends it; the opens
// and ends of different documents may overlap.
export function openPdf(bytes: Uint8Array): PDFDocumentLoadingTask {
  const base = filesBase();
  return getDocument({
    worker: rendererHandle(),
    data: bytes.slice(),
    // A picture past this is left out rather than decoded whole.
    maxImageSize: MAX_PICTURE_PIXELS,
    canvasMaxAreaInBytes: PAGE_BYTES,
    standardFontDataUrl: `${base}standard_fonts/`,
    wasmUrl: `${base}wasm/`,
    iccUrl: `${base}iccs/`,
    // The embedded faces, not whatever the system offers under a similar name.
    useSystemFonts: false,
    // The renderer turns this on only for web addresses; without it the
    // decoders and colour profiles are never fetched here.
    useWorkerFetch: true,
    isEvalSupported: false,
  });
}

// A page's text layer while the page is near the view; `runs` is null while
// it is being laid out.
interface ShownText {
  layer: HTMLDivElement;
  task: TextLayer | null;
  runs: TextRun[] | null;
}

interface PageSlot {
  number: number;
  proxy: PDFPageProxy;
  viewport: PageViewport;
  box: HTMLDivElement;
  canvas: HTMLCanvasElement | null;
  drawing: RenderTask | null;
  text: ShownText | null;
  failed: boolean;
  // The renderer left a picture of this page out; the notice says so.
  notice: HTMLElement | null;
}

export interface PageSetEvents {
  // The page boxes are in place at the new scale: the page count is known.
  onLaid: (pageCount: number) => void;
  onCurrentPage: (page: number) => void;
}

// The pages of one open PDF at one scale. Every page gets a box of its exact
// size, so the scroll height is the document's; only the pages near the view
// hold a drawn bitmap and their text layer, made one page at a time, and a
// page that leaves that band gives both back. Drawing every page, or laying
// out every page's text, holds hundreds of megabytes for a long file and
// makes scrolling crawl. The find searches the whole document through
// `PageTexts`; its marks are put on each page as its text is shown.
// Lives on the page's thread; `dispose` stops everything it started.
export class PdfPageSet {
  private readonly slots: PageSlot[] = [];
  private readonly highlights: PagedHighlights;
  private readonly textWaiters = new Map<number, (() => void)[]>();
  private scale = 1;
  private disposed = false;
  private drawLoop: Promise<void> | null = null;
  private redrawWanted = false;
  private lastScroll = -Infinity;
  private textTimer: number | undefined;
  // The page being drawn: drawing goes one page at a time, so a picture the
  // worker leaves out belongs to it.
  private drawingNow: PageSlot | null = null;
  private readonly onWorkerMessage = (event: MessageEvent) => {
    if (event.data === PICTURE_LEFT_OUT && this.drawingNow) this.showNotice(this.drawingNow);
  };

  // `pictureLeftOut`: the notice shown on a page whose picture was too large.
  constructor(
    private readonly pdf: PDFDocumentProxy,
    private readonly container: HTMLElement,
    private readonly scrollArea: HTMLElement,
    private readonly events: PageSetEvents,
    private readonly pictureLeftOut: string,
  ) {
    this.highlights = new PagedHighlights(container);
    rendererWorker().addEventListener("message", this.onWorkerMessage);
  }

  async lay(scale: number): Promise<void> {
    TextLayer.cleanup();
    this.container.replaceChildren();
    this.scale = scale;
    const count = this.pdf.numPages;
    const proxies = await Promise.all(Array.from({ length: count }, (_, i) => this.pdf.getPage(i + 1)));
    if (this.disposed) return;
    for (const proxy of proxies) {
      const viewport = proxy.getViewport({ scale });
      const box = document.createElement("div");
      box.className = "pn-pdf-page";
      box.style.width = `${viewport.width}px`;
      box.style.height = `${viewport.height}px`;
      box.dataset.page = String(proxy.pageNumber);
      this.container.appendChild(box);
      this.slots.push({
        number: proxy.pageNumber,
        proxy,
        viewport,
        box,
        canvas: null,
        drawing: null,
        text: null,
        failed: false,
        notice: null,
      });
    }
    this.events.onLaid(count);
    this.update();
  }

  // Replaces the find's matches in `text`, the whole document's runs.
  highlight(matches: readonly SpanMatch[], text: DocumentText): void {
    const shown: [number, TextRun[]][] = [];
    for (const slot of this.slots) if (slot.text?.runs) shown.push([slot.number, slot.text.runs]);
    this.highlights.set(matches, text, shown);
  }

  // Brings the page of match `match` near the view when it is not, waits for
  // its text, and gives the match's marks.
  async reveal(match: number): Promise<HTMLElement[]> {
    const slot = this.slots[this.highlights.pageOf(match) - 1];
    if (!slot || slot.failed || this.disposed) return [];
    if (!slot.text?.runs) {
      const { scrollTop, clientHeight } = this.scrollArea;
      const { offsetTop, offsetHeight } = slot.box;
      if (offsetTop + offsetHeight <= scrollTop || offsetTop >= scrollTop + clientHeight) {
        this.scrollArea.scrollTop = offsetTop + offsetHeight / 2 - clientHeight / 2;
      }
      const shown = new Promise<void>((resolve) => {
        const waiting = this.textWaiters.get(slot.number) ?? [];
        waiting.push(resolve);
        this.textWaiters.set(slot.number, waiting);
      });
      this.update();
      await shown;
    }
    return this.highlights.marksOf(match);
  }

  // Called on every scroll: follows the current page and draws or frees pages
  // for the new view; text waits until the scrolling pauses.
  scrolled(): void {
    this.lastScroll = performance.now();
    this.update();
  }

  // Called on a size change and whenever the view may need other pages.
  update(): void {
    if (this.disposed || this.slots.length === 0) return;
    const bands = this.bands();
    const { scrollTop, clientHeight } = this.scrollArea;
    this.events.onCurrentPage(currentPage(bands, scrollTop, clientHeight));
    this.redrawWanted = true;
    this.drawLoop ??= this.drawNearView().finally(() => {
      this.drawLoop = null;
    });
  }

  private bands(): PageBand[] {
    return this.slots.map((slot) => ({ top: slot.box.offsetTop, height: slot.box.offsetHeight }));
  }

  // One step at a time, never in parallel: the nearest page without its
  // bitmap is drawn, else, once the scrolling has paused, the nearest page
  // without its text gets it. After each step the view is read again,
  // so a fast scroll does not draw pages it has already left.
  private async drawNearView(): Promise<void> {
    while (this.redrawWanted && !this.disposed) {
      this.redrawWanted = false;
      const { scrollTop, clientHeight } = this.scrollArea;
      const wanted = pagesToDraw(this.bands(), scrollTop, clientHeight);
      const keep = new Set(wanted);
      for (const slot of this.slots) if (!keep.has(slot.number)) this.free(slot);
      const pages = wanted.map((n) => this.slots[n - 1]).filter((slot) => !slot.failed);
      const undrawn = pages.find((slot) => !slot.canvas);
      if (undrawn) {
        await this.draw(undrawn);
        this.redrawWanted = true;
        continue;
      }
      const textless = pages.find((slot) => !slot.text);
      if (!textless) continue;
      const quietFor = performance.now() - this.lastScroll;
      if (quietFor < TEXT_DELAY_MS) {
        window.clearTimeout(this.textTimer);
        this.textTimer = window.setTimeout(() => this.update(), TEXT_DELAY_MS - quietFor);
        continue;
      }
      await this.showText(textless);
      this.redrawWanted = true;
    }
  }

  private async draw(slot: PageSlot): Promise<void> {
    const ratio = drawingRatio(slot.viewport.width, slot.viewport.height, window.devicePixelRatio || 1);
    const canvas = document.createElement("canvas");
    canvas.width = Math.floor(slot.viewport.width * ratio);
    canvas.height = Math.floor(slot.viewport.height * ratio);
    canvas.style.width = `${slot.viewport.width}px`;
    canvas.style.height = `${slot.viewport.height}px`;
    slot.canvas = canvas;
    slot.box.prepend(canvas);
    const task = slot.proxy.render({
      canvas,
      viewport: slot.viewport,
      transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0],
    });
    slot.drawing = task;
    this.drawingNow = slot;
    try {
      await task.promise;
    } catch (error) {
      if (slot.drawing === task && !isCancel(error)) {
        // A page that cannot be drawn keeps its place, without text.
        slot.failed = true;
        this.free(slot);
      }
    } finally {
      if (slot.drawing === task) slot.drawing = null;
      if (this.drawingNow === slot) this.drawingNow = null;
    }
  }

  private showNotice(slot: PageSlot): void {
    if (slot.notice) return;
    const notice = document.createElement("div");
    notice.className = "pn-pdf-picture-notice";
    notice.setAttribute("role", "note");
    notice.textContent = this.pictureLeftOut;
    slot.notice = notice;
    slot.box.append(notice);
  }

  private async showText(slot: PageSlot): Promise<void> {
    const layer = document.createElement("div");
    layer.className = "pn-pdf-text-layer";
    layer.style.setProperty("--scale-factor", String(this.scale));
    const shown: ShownText = { layer, task: null, runs: null };
    slot.text = shown;
    try {
      const content = await readTextContent(slot.proxy);
      if (slot.text !== shown) return;
      slot.box.appendChild(layer);
      shown.task = new TextLayer({ textContentSource: content, container: layer, viewport: slot.viewport });
      await shown.task.render();
      if (slot.text !== shown) return;
      shown.runs = runsOf(shown.task.textDivs);
      this.highlights.pageShown(slot.number, shown.runs);
    } catch {
      // A page whose text cannot be read keeps its place without text.
      shown.runs = [];
    } finally {
      this.textSettled(slot.number);
    }
  }

  private textSettled(page: number): void {
    const waiting = this.textWaiters.get(page);
    this.textWaiters.delete(page);
    for (const resolve of waiting ?? []) resolve();
  }

  private free(slot: PageSlot): void {
    slot.drawing?.cancel();
    slot.drawing = null;
    if (slot.text) {
      slot.text.task?.cancel();
      slot.text.layer.remove();
      slot.text = null;
    }
    this.textSettled(slot.number);
    if (!slot.canvas) return;
    // Zero-sized first, so the bitmap goes at once and not when collected.
    slot.canvas.width = 0;
    slot.canvas.height = 0;
    slot.canvas.remove();
    slot.canvas = null;
    slot.proxy.cleanup();
  }

  dispose(): void {
    this.disposed = true;
    rendererWorker().removeEventListener("message", this.onWorkerMessage);
    window.clearTimeout(this.textTimer);
    for (const slot of this.slots) this.free(slot);
  }
}

// The runs of one page's text layer, one per text element: its first text
// node, or a node that is not on the page when it has none.
function runsOf(elements: readonly HTMLElement[]): TextRun[] {
  return elements.map((element) => {
    const first = element.firstChild;
    if (first instanceof Text) return { node: first, text: first.data };
    return { node: document.createTextNode(""), text: element.textContent ?? "" };
  });
}

// The strings of a page's text items, in the order its text layer lays them.
export async function readPageStrings(pdf: PDFDocumentProxy, page: number): Promise<string[]> {
  const content = await readTextContent(await pdf.getPage(page));
  return content.items.flatMap((item) => ("str" in item ? [item.str] : []));
}

// The page's text, read from its stream with a reader: the webview's streams
// cannot be iterated with for-await, which the renderer's own reading uses.
async function readTextContent(proxy: PDFPageProxy): Promise<TextContent> {
  const reader = proxy.streamTextContent().getReader();
  const content: TextContent = { items: [], styles: Object.create(null) as TextContent["styles"], lang: null };
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return content;
    const chunk = value as TextContent;
    content.lang ??= chunk.lang;
    Object.assign(content.styles, chunk.styles);
    content.items.push(...chunk.items);
  }
}

function isCancel(error: unknown): boolean {
  return error instanceof Error && error.name === "RenderingCancelledException";
}
