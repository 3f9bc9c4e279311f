// What one page of a PDF may cost the page that shows it. A small file can
// draw a picture of billions of pixels (a 3.5 MB file held a 60,000 × 60,000
// grey one), and the renderer would decode it whole. Past these bounds a
// picture is left out (a notice stands in its place) and a page is drawn at
// a lower resolution, so one page stays near 256 MiB.

// Bytes of one decoded picture, or of one page's bitmap: 256 MiB.
export const PAGE_BYTES = 256 * 1024 * 1024;

// The largest picture decoded, in pixels: four bytes each once decoded.
export const MAX_PICTURE_PIXELS = PAGE_BYTES / 4;

// The device pixels per CSS pixel a page of `width` × `height` CSS pixels is
// drawn at: the screen's, unless its bitmap would pass PAGE_BYTES.
export function drawingRatio(width: number, height: number, screenRatio: number): number {
  const fits = Math.sqrt(MAX_PICTURE_PIXELS / Math.max(1, width * height));
  return Math.min(screenRatio, fits);
}

// What the worker posts when the renderer left a picture out, and the words
// of the renderer's log line that says so.
export const PICTURE_LEFT_OUT = "pellarion:picture-left-out";
export const RENDERER_LEFT_OUT_TEXT = "Image exceeded maximum allowed size and was removed.";
