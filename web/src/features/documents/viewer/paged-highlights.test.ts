import { describe, expect, it } from "vitest";
import type { TextRun } from "./highlight";
import { PagedHighlights } from "./paged-highlights";

// A document of three pages whose text is on the page only when shown, as the
// PDF view keeps it near the view.
const pageTexts = [["the Seller", "shall deliver"], ["the Goods"], ["to the Buyer"]];
const text = { runs: pageTexts.flat(), pageStarts: [0, 2, 3, 4] };

function show(root: HTMLElement, page: number): TextRun[] {
  const layer = document.createElement("div");
  layer.dataset.page = String(page);
  root.appendChild(layer);
  return pageTexts[page - 1].map((words) => {
    const span = document.createElement("span");
    span.textContent = words;
    layer.appendChild(span);
    return { node: span.firstChild as Text, text: words };
  });
}

const marked = (marks: HTMLElement[]) => marks.map((mark) => mark.textContent);

describe("PagedHighlights", () => {
  it("counts matches on pages not shown, marks them when their page shows, and forgets them when it goes", () => {
    const root = document.createElement("div");
    const highlights = new PagedHighlights(root);
    const firstPage = show(root, 1);
    // "the" in every run that has it, and "deliver the Goods" across pages 1 and 2.
    const matches = [
      { slices: [{ runIndex: 0, charStart: 0, charLen: 3 }] },
      {
        slices: [
          { runIndex: 1, charStart: 6, charLen: 7 },
          { runIndex: 2, charStart: 0, charLen: 9 },
        ],
      },
      { slices: [{ runIndex: 3, charStart: 3, charLen: 3 }] },
    ];
    highlights.set(matches, text, [[1, firstPage]]);
    expect(marked(highlights.marksOf(0))).toEqual(["the"]);
    expect(marked(highlights.marksOf(1))).toEqual(["deliver"]);
    expect(highlights.marksOf(2)).toEqual([]);
    expect([0, 1, 2].map((match) => highlights.pageOf(match))).toEqual([1, 1, 3]);

    highlights.pageShown(2, show(root, 2));
    highlights.pageShown(3, show(root, 3));
    expect(marked(highlights.marksOf(1))).toEqual(["deliver", "the Goods"]);
    expect(marked(highlights.marksOf(2))).toEqual(["the"]);

    root.querySelector("[data-page='3']")!.remove();
    expect(highlights.marksOf(2)).toEqual([]);

    highlights.set([], text, []);
    expect(root.querySelectorAll("mark")).toHaveLength(0);
    expect(root.textContent).toBe("the Sellershall deliverthe Goods");
  });
});
