import { describe, expect, test } from "vitest";
import { checkComparison, type QuestionRow } from "./new-comparison";

const row = (name: string, prompt: string, format: QuestionRow["format"] = "text"): QuestionRow => ({
  key: crypto.randomUUID(),
  name,
  prompt,
  format,
});

describe("the New comparison checks", () => {
  test.each([
    ["no name", "  ", [row("Court", "Which court?")], "nameRequired"],
    ["one blank question", "Cases", [row(" ", "")], "columnsRequired"],
    ["a label without its question", "Cases", [row("Court", "Which court?"), row("Date", " ")], "columnIncomplete"],
    ["a question without its label", "Cases", [row("", "When?")], "columnIncomplete"],
  ])("%s is refused", (_case, name, rows, error) => {
    expect(checkComparison(name, rows)).toEqual({ ok: false, error });
  });

  test("blank rows are dropped, texts trimmed, the order kept", () => {
    expect(
      checkComparison(" Cases ", [row(" Court ", " Which court? "), row("", ""), row("Date", "When?", "date")]),
    ).toEqual({
      ok: true,
      name: "Cases",
      columns: [
        { name: "Court", prompt: "Which court?", format: "text" },
        { name: "Date", prompt: "When?", format: "date" },
      ],
    });
  });
});
