import type { TextRun } from "./highlight";

// What the DOCX renderer drew, made to read as the extracted text reads.

// The renderer draws a non-breaking hyphen the author typed as a mere line
// break opportunity (<wbr>), so "forty-five" shows as "fortyfive"; the
// extracted text keeps the hyphen. It is put back, still non-breaking, and the
// text around it joined again. The renderer writes <wbr> for nothing else.
export function keepNoBreakHyphens(content: HTMLElement): void {
  const parents = new Set<Node>();
  for (const mark of Array.from(content.querySelectorAll("wbr"))) {
    if (mark.parentNode) parents.add(mark.parentNode);
    mark.replaceWith("\u2011");
  }
  for (const parent of parents) parent.normalize();
}

// Every text node of the rendered document, in document order. The text of a
// tracked deletion is shown and the find bar finds it, but a cited quote was
// checked against the text without it, so for a quote it reads as nothing.
export function docxTextRuns(content: HTMLElement | null): TextRun[] {
  if (!content) return [];
  const runs: TextRun[] = [];
  const walker = content.ownerDocument.createTreeWalker(content, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node as Text;
    const removed = text.parentElement?.closest("del") != null;
    runs.push({ node: text, text: text.data, quoteText: removed ? "" : undefined });
  }
  return runs;
}
