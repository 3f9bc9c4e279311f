import { describe, expect, it } from "vitest";
import { PageTexts, matchesOnPage, pageOfRun } from "./page-texts";

describe("PageTexts", () => {
  it("reads nothing until asked, then every page once, with a page that fails read as empty", async () => {
    const asked: number[] = [];
    const pages: Record<number, string[]> = { 1: ["a", "b"], 3: ["c"] };
    const texts = new PageTexts(3, async (page) => {
      asked.push(page);
      if (page === 2) throw new Error("unreadable");
      return pages[page];
    });
    expect(asked).toEqual([]);
    const [first, second] = await Promise.all([texts.read(), texts.read()]);
    expect(first).toBe(second);
    expect(first).toEqual({ runs: ["a", "b", "c"], pageStarts: [0, 2, 2, 3] });
    await texts.read();
    expect(asked).toEqual([1, 2, 3]);
  });
});

describe("pageOfRun", () => {
  // Page 1 has runs 0-1, page 2 none, page 3 run 2, page 4 runs 3-5.
  const starts = [0, 2, 2, 3, 6];
  it.each([
    [0, 1],
    [1, 1],
    [2, 3],
    [3, 4],
    [5, 4],
    [6, 0],
    [-1, 0],
  ])("run %i is on page %i", (run, page) => {
    expect(pageOfRun(starts, run)).toBe(page);
  });
});

describe("matchesOnPage", () => {
  it("gives each page its share of the matches, a match across pages to both, runs counted from the page", () => {
    const starts = [0, 2, 4];
    const matches = [
      { slices: [{ runIndex: 0, charStart: 1, charLen: 2 }] },
      {
        slices: [
          { runIndex: 1, charStart: 5, charLen: 3 },
          { runIndex: 2, charStart: 0, charLen: 4 },
        ],
      },
      { slices: [{ runIndex: 3, charStart: 0, charLen: 1 }] },
    ];
    expect(matchesOnPage(matches, starts, 1)).toEqual([
      { match: 0, part: { slices: [{ runIndex: 0, charStart: 1, charLen: 2 }] } },
      { match: 1, part: { slices: [{ runIndex: 1, charStart: 5, charLen: 3 }] } },
    ]);
    expect(matchesOnPage(matches, starts, 2)).toEqual([
      { match: 1, part: { slices: [{ runIndex: 0, charStart: 0, charLen: 4 }] } },
      { match: 2, part: { slices: [{ runIndex: 1, charStart: 0, charLen: 1 }] } },
    ]);
    expect(matchesOnPage(matches, starts, 3)).toEqual([]);
  });
});
