import {
  GlobalWorkerOptions,
  TextLayer,
  getDocument,
  type PDFDocumentProxy,
  type PDFPageProxy,
  type PageViewport,
  type RenderTask,
} from "pdfjs-dist";
import type { TextContent } from "pdfjs-dist/types/src/display/api";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import type { TextRun } from "./highlight";
import { currentPage, pagesToDraw, type PageBand } from "./layout";

// The worker is a module of the app's own origin, so the renderer starts it
// as a real worker (parsing never blocks the page).
GlobalWorkerOptions.workerSrc = workerUrl;

// The renderer's files beside /assets/ (see the build's copy of them); each
// address must end with "/".
const filesBase = () => new URL("/pdfjs/", window.location.href).href;

// Opens a PDF from a copy of its bytes (the renderer takes the buffer over).
export function openPdf(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const base = filesBase();
  return getDocument({
    data: bytes.slice(),
    standardFontDataUrl: `${base}standard_fonts/`,
    wasmUrl: `${base}wasm/`,
    iccUrl: `${base}iccs/`,
    // The embedded faces, not whatever the system offers under a similar name.
    useSystemFonts: false,
    // The renderer turns this on only for web addresses; without it the
    // decoders and colour profiles are never fetched here.
    useWorkerFetch: true,
    isEvalSupported: false,
  }).promise;
}

interface PageSlot {
  number: number;
  proxy: PDFPageProxy;
  viewport: PageViewport;
  box: HTMLDivElement;
  textElements: HTMLElement[];
  canvas: HTMLCanvasElement | null;
  drawing: RenderTask | null;
  failed: boolean;
}

export interface PageSetEvents {
  // The page boxes are in place: the page count is known.
  onLaid: (pageCount: number) => void;
  // Every page's text is in place; searches may run.
  onComplete: () => void;
  onCurrentPage: (page: number) => void;
}

// The pages of one open PDF at one scale. Every page gets a box of its exact
// size and its text layer, so the scroll height, text selection and find
// cover the whole document; only the pages near the view hold a drawn
// bitmap, drawn one at a time, and a page that leaves that band gives its
// bitmap back. Drawing every page at once holds gigabytes for a long file.
// Lives on the page's thread; `dispose` stops everything it started.
export class PdfPageSet {
  private readonly slots: PageSlot[] = [];
  private disposed = false;
  private drawLoop: Promise<void> | null = null;
  private redrawWanted = false;

  constructor(
    private readonly pdf: PDFDocumentProxy,
    private readonly textCache: Map<number, TextContent>,
    private readonly container: HTMLElement,
    private readonly scrollArea: HTMLElement,
    private readonly events: PageSetEvents,
  ) {}

  async lay(scale: number): Promise<void> {
    TextLayer.cleanup();
    this.container.replaceChildren();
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
        textElements: [],
        canvas: null,
        drawing: null,
        failed: false,
      });
    }
    this.events.onLaid(count);
    this.scrolled();
    for (const slot of this.slots) {
      if (this.disposed) return;
      await this.layText(slot, scale);
    }
    if (!this.disposed) this.events.onComplete();
  }

  private async layText(slot: PageSlot, scale: number): Promise<void> {
    try {
      let content = this.textCache.get(slot.number);
      if (!content) {
        content = await readTextContent(slot.proxy);
        this.textCache.set(slot.number, content);
      }
      if (this.disposed || slot.failed) return;
      const layer = document.createElement("div");
      layer.className = "pn-pdf-text-layer";
      layer.style.setProperty("--scale-factor", String(scale));
      slot.box.appendChild(layer);
      const textLayer = new TextLayer({ textContentSource: content, container: layer, viewport: slot.viewport });
      await textLayer.render();
      slot.textElements = textLayer.textDivs;
    } catch {
      // A page whose text cannot be read keeps its place without text.
    }
  }

  // The runs of every page's text, in page order: the first text node of each
  // text element, or a node that is not on the page when there is none.
  runs(): TextRun[] {
    const runs: TextRun[] = [];
    for (const slot of this.slots) {
      for (const element of slot.textElements) {
        const first = element.firstChild;
        if (first instanceof Text) runs.push({ node: first, text: first.data });
        else runs.push({ node: document.createTextNode(""), text: element.textContent ?? "" });
      }
    }
    return runs;
  }

  // Called on every scroll and size change: follows the current page and
  // draws or frees bitmaps for the new view.
  scrolled(): void {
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

  // One page at a time, never in parallel; after each page the view is read
  // again, so a fast scroll does not draw pages it has already left.
  private async drawNearView(): Promise<void> {
    while (this.redrawWanted && !this.disposed) {
      this.redrawWanted = false;
      const { scrollTop, clientHeight } = this.scrollArea;
      const wanted = pagesToDraw(this.bands(), scrollTop, clientHeight);
      const keep = new Set(wanted);
      for (const slot of this.slots) if (!keep.has(slot.number)) this.free(slot);
      const next = wanted.map((n) => this.slots[n - 1]).find((slot) => !slot.canvas && !slot.failed);
      if (!next) continue;
      await this.draw(next);
      this.redrawWanted = true;
    }
  }

  private async draw(slot: PageSlot): Promise<void> {
    const ratio = window.devicePixelRatio || 1;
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
    try {
      await task.promise;
    } catch (error) {
      if (slot.drawing === task && !isCancel(error)) {
        // A page that cannot be drawn keeps its place, without text.
        slot.failed = true;
        this.free(slot);
        slot.box.querySelector(".pn-pdf-text-layer")?.remove();
        slot.textElements = [];
      }
    } finally {
      if (slot.drawing === task) slot.drawing = null;
    }
  }

  private free(slot: PageSlot): void {
    slot.drawing?.cancel();
    slot.drawing = null;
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
    for (const slot of this.slots) this.free(slot);
  }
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
