import { describe, expect, it } from "vitest";
import { centredScrollTop, currentPage, docxZoom, pagesToDraw, pdfScale, steppedZoom, zoomPercent } from "./layout";

const pages = (count: number, height = 1000, gap = 16) =>
  Array.from({ length: count }, (_, i) => ({ top: i * (height + gap), height }));

describe("PDF scale and zoom", () => {
  it.each([
    ["fits the width less the side allowance", 832, 400, 1, 2],
    ["is never below 0.3 before the zoom", 132, 1000, 1, 0.3],
    ["applies the zoom on top of the floor", 132, 1000, 2, 0.6],
    ["applies the zoom on top of the fit", 432, 400, 1.5, 1.5],
  ])("%s", (_name, width, natural, zoom, expected) => {
    expect(pdfScale(width, natural, zoom)).toBeCloseTo(expected);
  });

  it("steps by a quarter within 50 % and 300 %", () => {
    let zoom = 1;
    for (let press = 0; press < 4; press++) zoom = steppedZoom(zoom, 1);
    expect(zoomPercent(zoom)).toBe(200);
    expect(steppedZoom(0.5, -1)).toBe(0.5);
    expect(steppedZoom(2.9, 1)).toBe(3);
    expect(zoomPercent(0.755)).toBe(76);
  });
});

describe("currentPage", () => {
  it.each([
    ["the first page at the top", 0, 800, 1],
    ["the page whose centre is nearest", 1200, 800, 2],
    ["the earlier page on a tie", 508, 1000, 1],
    ["the last page at the bottom", 99_999, 800, 3],
  ])("%s", (_name, scrollTop, viewHeight, expected) => {
    expect(currentPage(pages(3), scrollTop, viewHeight)).toBe(expected);
  });

  it("is 0 without pages", () => {
    expect(currentPage([], 0, 800)).toBe(0);
  });
});

describe("pagesToDraw", () => {
  it("draws the visible pages and two on each side, nearest the middle first", () => {
    // Pages 150 and 151 are in view of a 300-page document.
    expect(pagesToDraw(pages(300), 149 * 1016 + 600, 800)).toEqual([150, 151, 149, 152, 148, 153]);
  });

  it("stays within the document at both ends", () => {
    expect(pagesToDraw(pages(300), 0, 800).sort((a, b) => a - b)).toEqual([1, 2, 3]);
    expect(pagesToDraw(pages(3), 2 * 1016, 800).sort((a, b) => a - b)).toEqual([1, 2, 3]);
  });

  it("keeps the nearest page when the view sits in a gap or has no height", () => {
    expect(pagesToDraw(pages(5), 1001, 10, 0)).toEqual([1]);
    expect(pagesToDraw([], 0, 800)).toEqual([]);
  });

  it("keeps the number of drawn pages bounded however long the document", () => {
    for (const count of [10, 300, 3000]) {
      expect(pagesToDraw(pages(count), (count / 2) * 1016, 800).length).toBeLessThanOrEqual(6);
    }
  });
});

describe("centredScrollTop and docxZoom", () => {
  it("brings a mark to the middle of the area, never above the top", () => {
    expect(centredScrollTop(1000, 100, 600, 2000, 20)).toBe(1000 + 1900 - 300 + 10);
    expect(centredScrollTop(0, 100, 600, 150, 20)).toBe(0);
  });

  it("zooms only a section wider than the area less the allowance", () => {
    expect(docxZoom(832, 800)).toBeUndefined();
    expect(docxZoom(432, 800)).toBe(0.5);
  });
});
