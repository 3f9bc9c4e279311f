import { describe, expect, test } from "vitest";
import { docxTextRuns, keepNoBreakHyphens } from "./docx-text";

// The shape the DOCX renderer gives a tracked paragraph with a non-breaking
// hyphen: the deletion in <del>, the insertion in <ins>, the hyphen as <wbr>.
function rendered(): HTMLElement {
  const content = document.createElement("div");
  content.innerHTML =
    "<section class='docx'><p><span>Payable within </span><del><span>thirty</span></del>" +
    "<ins><span>forty<wbr>five</span></ins><span> days; non<wbr>refundable.</span></p></section>";
  return content;
}

describe("the rendered DOCX read as its extracted text", () => {
  test("a non-breaking hyphen shows as one, inside one text node", () => {
    const content = rendered();
    keepNoBreakHyphens(content);
    expect(content.querySelector("wbr")).toBeNull();
    expect(content.textContent).toBe("Payable within thirtyforty\u2011five days; non\u2011refundable.");
    expect(docxTextRuns(content).map((run) => run.text)).toEqual([
      "Payable within ",
      "thirty",
      "forty\u2011five",
      " days; non\u2011refundable.",
    ]);
  });

  test("a tracked deletion is shown but reads as nothing for a quote", () => {
    const runs = docxTextRuns(rendered());
    expect(runs.map((run) => run.quoteText ?? run.text)).toEqual([
      "Payable within ",
      "",
      "forty",
      "five",
      " days; non",
      "refundable.",
    ]);
    expect(runs[1].text).toBe("thirty");
  });
});
