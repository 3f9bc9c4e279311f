import { describe, expect, test } from "vitest";
import { attachedNames, filesToAttach, isAttachableKind, unextractedIds } from "./attachable";
import { documentOf, extracted, fileOf } from "./documents-test-support";

describe("files to attach", () => {
  test.each([
    ["PDF and DOCX", "pdf", true],
    ["PDF and DOCX", "docx", true],
    ["nothing else", "xlsx", false],
    ["nothing else", "other", false],
  ] as const)("attachable kinds: %s (%s)", (_case, kind, attachable) => {
    expect(isAttachableKind(kind)).toBe(attachable);
  });

  test.each([
    ["an empty folder", [], [], []],
    [
      "PDF and DOCX in listing order; spreadsheets and others never",
      ["b.pdf", "sheet.xlsx", "a.docx", "notes.txt"],
      [],
      ["b.pdf", "a.docx"],
    ],
    ["an attached name is left out", ["a.pdf", "b.pdf"], ["a.pdf"], ["b.pdf"]],
    ["names compare with their case", ["Deed.pdf"], ["deed.pdf"], ["Deed.pdf"]],
    ["a file renamed on disk is new under its new name", ["Deed v2.pdf"], ["Deed.pdf"], ["Deed v2.pdf"]],
    ["every attachable file attached", ["a.pdf", "data.xlsx"], ["a.pdf"], []],
  ])("%s", (_case, names, attachedPaths, expected) => {
    const attached = attachedNames(attachedPaths.map((path, i) => documentOf(`d${i}`, path)));
    expect(
      filesToAttach(
        names.map((name) => fileOf(name)),
        attached,
      ).map((file) => file.name),
    ).toEqual(expected);
  });

  test("attached names are the source paths, whatever the titles", () => {
    const names = attachedNames([
      documentOf("d1", "Deed.pdf", { title: "Deed of transfer" }),
      documentOf("d2", "a.docx"),
    ]);
    expect([...names]).toEqual(["Deed.pdf", "a.docx"]);
  });
});

describe("documents still to extract", () => {
  test("are those without an extraction, in list order, whatever the outcome of the others", () => {
    const documents = [
      documentOf("d1", "a.pdf"),
      documentOf("d2", "b.pdf", { extraction: extracted }),
      documentOf("d3", "c.pdf", {
        extraction: { pageCount: 2, outcome: { type: "noTextLayer" }, extractedAt: "2026-03-05T10:00:00Z" },
      }),
      documentOf("d4", "d.pdf", {
        extraction: {
          pageCount: 0,
          outcome: { type: "failed", reason: "broken" },
          extractedAt: "2026-03-05T10:00:00Z",
        },
      }),
      documentOf("d5", "e.docx"),
    ];
    expect(unextractedIds(documents)).toEqual(["d1", "d5"]);
    expect(unextractedIds([])).toEqual([]);
  });
});
