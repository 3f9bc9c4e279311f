import { describe, expect, it } from "vitest";
import { clearHighlights, highlightMatches, utf16Offset, type TextRun } from "./highlight";

// A content box with one element per run, as the PDF text layer has.
function layer(texts: string[]): { root: HTMLElement; runs: TextRun[] } {
  const root = document.createElement("div");
  const runs = texts.map((text) => {
    const span = document.createElement("span");
    span.textContent = text;
    root.appendChild(span);
    return { node: span.firstChild as Text, text };
  });
  return { root, runs };
}

const slice = (runIndex: number, charStart: number, charLen: number) => ({ runIndex, charStart, charLen });

describe("utf16Offset", () => {
  it.each([
    ["plain", "abc", 2, 2],
    ["after an astral character", "😀ab", 1, 2],
    ["two astral characters", "😀😀x", 2, 4],
    ["beyond the end", "a😀", 5, 3],
    ["a lone high surrogate counts as one", "\ud83dab", 1, 1],
  ])("%s", (_name, text, codePoints, expected) => {
    expect(utf16Offset(text, codePoints)).toBe(expected);
  });
});

describe("highlightMatches", () => {
  it("marks code-point slices after astral characters, several per run, and groups them per match", () => {
    const { root, runs } = layer(["😀 clause 4 and clause 5", "none"]);
    const groups = highlightMatches(runs, [{ slices: [slice(0, 2, 8)] }, { slices: [slice(0, 15, 8)] }]);
    expect(groups.map((marks) => marks.map((mark) => mark.textContent))).toEqual([["clause 4"], ["clause 5"]]);
    expect(root.textContent).toBe("😀 clause 4 and clause 5none");
    expect(root.querySelectorAll("mark.pn-highlight")).toHaveLength(2);
  });

  it("gives a match across a line break one highlight in each run", () => {
    const { runs } = layer(["the landlord may enter on giving forty-eight", "hours' written notice"]);
    const [match] = highlightMatches(runs, [{ slices: [slice(0, 33, 12), slice(1, 0, 21)] }]);
    expect(match.map((mark) => mark.textContent)).toEqual(["forty-eight", "hours' written notice"]);
  });

  it("skips empty slices, unknown runs and starts past the end, and cuts ends at the run's end", () => {
    const { root, runs } = layer(["short"]);
    const groups = highlightMatches(runs, [
      { slices: [slice(0, 0, 0)] },
      { slices: [slice(7, 0, 2)] },
      { slices: [slice(0, 5, 3)] },
      { slices: [slice(0, 3, 10)] },
    ]);
    expect(groups.map((marks) => marks.map((mark) => mark.textContent))).toEqual([[], [], [], ["rt"]]);
    expect(root.textContent).toBe("short");
  });

  it("counts a match in a run that is not on the page without marking anything", () => {
    const detached: TextRun = { node: document.createTextNode(""), text: "hidden text" };
    const { runs } = layer(["visible text"]);
    const groups = highlightMatches([detached, ...runs], [{ slices: [slice(0, 0, 6)] }, { slices: [slice(1, 0, 7)] }]);
    expect(groups.map((marks) => marks.length)).toEqual([0, 1]);
  });
});

describe("clearHighlights", () => {
  it("restores the runs exactly, one text node per element, ready for the next search", () => {
    const { root, runs } = layer(["alpha beta gamma", "delta"]);
    highlightMatches(runs, [{ slices: [slice(0, 6, 4), slice(0, 0, 5)] }, { slices: [slice(1, 0, 5)] }]);
    clearHighlights(root);
    expect(root.querySelector("mark")).toBeNull();
    const spans = Array.from(root.children);
    expect(spans.map((span) => span.childNodes.length)).toEqual([1, 1]);
    expect(spans.map((span) => span.textContent)).toEqual(["alpha beta gamma", "delta"]);
  });
});
