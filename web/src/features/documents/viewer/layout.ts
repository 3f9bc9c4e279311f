// The numbers and small rules of the document viewer's layout, kept apart from
// the renderers so that they can be checked without a page.

export const SIDE_ALLOWANCE_PX = 32;
export const SMALLEST_FIT_SCALE = 0.3;
export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 3;
export const ZOOM_STEP = 0.25;
export const LAYOUT_DELAY_MS = 150;
export const FIND_DELAY_MS = 250;
export const FLASH_MS = 1200;

// Pages drawn beyond the visible ones on each side, so that a short scroll
// finds them ready; everything further away gives its bitmap back.
export const DRAWN_MARGIN_PAGES = 2;

// Quiet time after the last scroll before the pages near the view get their text
// layer. A fast scroll passes many pages; laying out the text of each costs
// time and leaves memory behind in the web engine that it does not give back.
export const TEXT_DELAY_MS = 150;

// Fit to the scroll area's width, never below the smallest fit scale, then the
// zoom on top.
export function pdfScale(areaInnerWidth: number, naturalWidth: number, zoom: number): number {
  const available = areaInnerWidth - SIDE_ALLOWANCE_PX;
  return Math.max(SMALLEST_FIT_SCALE, available / naturalWidth) * zoom;
}

// The zoom a button press asks for, held within the bounds.
export function steppedZoom(zoom: number, direction: 1 | -1): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom + direction * ZOOM_STEP));
}

export function zoomPercent(zoom: number): number {
  return Math.round(zoom * 100);
}

export interface PageBand {
  top: number;
  height: number;
}

// The page (from 1) whose box centre is nearest the centre of the visible
// area; the earlier page on a tie. 0 when there is no page.
export function currentPage(pages: readonly PageBand[], scrollTop: number, viewHeight: number): number {
  const centre = scrollTop + viewHeight / 2;
  let best = 0;
  let bestDistance = Infinity;
  pages.forEach((page, index) => {
    const distance = Math.abs(page.top + page.height / 2 - centre);
    if (distance < bestDistance) {
      best = index + 1;
      bestDistance = distance;
    }
  });
  return best;
}

// The pages (from 1) that should hold a drawn bitmap: those overlapping the
// visible area and `margin` more on each side. Ordered nearest the middle of
// the view first, which is the order they are drawn in.
export function pagesToDraw(
  pages: readonly PageBand[],
  scrollTop: number,
  viewHeight: number,
  margin = DRAWN_MARGIN_PAGES,
): number[] {
  const bottom = scrollTop + viewHeight;
  let first = -1;
  let last = -1;
  pages.forEach((page, index) => {
    if (page.top < bottom && page.top + page.height > scrollTop) {
      if (first < 0) first = index;
      last = index;
    }
  });
  if (first < 0) {
    if (pages.length === 0) return [];
    // Nothing overlaps (an empty view): keep the page nearest the view.
    first = last = currentPage(pages, scrollTop, viewHeight) - 1;
  }
  const from = Math.max(0, first - margin);
  const to = Math.min(pages.length - 1, last + margin);
  const centre = scrollTop + viewHeight / 2;
  const chosen: number[] = [];
  for (let index = from; index <= to; index++) chosen.push(index);
  const distance = (index: number) => Math.abs(pages[index].top + pages[index].height / 2 - centre);
  return chosen.sort((a, b) => distance(a) - distance(b) || a - b).map((index) => index + 1);
}

// Where to scroll so that `target` (page coordinates of the scroll area) stands
// in the middle of the visible area; never above the top.
export function centredScrollTop(
  scrollTop: number,
  areaTop: number,
  areaHeight: number,
  markTop: number,
  markHeight: number,
): number {
  return Math.max(0, scrollTop + (markTop - areaTop) - areaHeight / 2 + markHeight / 2);
}

// The DOCX sections' zoom: none when the widest fits, else the fraction that
// makes it fit.
export function docxZoom(areaInnerWidth: number, widestSection: number): number | undefined {
  const available = areaInnerWidth - SIDE_ALLOWANCE_PX;
  return widestSection > available ? available / widestSection : undefined;
}
