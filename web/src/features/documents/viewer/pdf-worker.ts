// The renderer's worker as the package builds it, with one addition. The
// renderer leaves out a picture larger than a page may hold (see
// MAX_PICTURE_PIXELS) and says so only in its own log; this tells the page,
// which shows a notice where the picture would be.
import "pdfjs-dist/build/pdf.worker.min.mjs";
import { PICTURE_LEFT_OUT, RENDERER_LEFT_OUT_TEXT } from "./picture-limits";

const warn = console.warn.bind(console);
console.warn = (...args: unknown[]) => {
  if (args.some((arg) => typeof arg === "string" && arg.includes(RENDERER_LEFT_OUT_TEXT))) {
    self.postMessage(PICTURE_LEFT_OUT);
  }
  warn(...args);
};
