import { describe, expect, test } from "vitest";
import type { DraftView } from "../../lib/ipc";
import { buildExportPath } from "../../lib/export-path";
import { FakeBridge } from "../../test/fake-bridge";
import { setBridge } from "../../lib/ipc";
import { createDraftSequence } from "./api";
import { mergeSectionContent } from "./draft-view-cache";
import { fillBlank, splitLawyerBlanks } from "./lawyer-blanks";
import { checkNewDraft, type SectionRow } from "./new-draft-form";

describe("splitLawyerBlanks", () => {
  test.each([
    ["no marker", "Plain text.", [{ kind: "text", text: "Plain text." }]],
    [
      "a question, trimmed, with its place",
      "Paid on [LAWYER TO CONFIRM:  completion date ] in full.",
      [
        { kind: "text", text: "Paid on " },
        { kind: "blank", question: "completion date", start: 8, end: 46 },
        { kind: "text", text: " in full." },
      ],
    ],
    ["lower case and no question", "[lawyer to confirm:]", [{ kind: "blank", question: "", start: 0, end: 20 }]],
    ["no colon stays text", "[LAWYER TO CONFIRM price]", [{ kind: "text", text: "[LAWYER TO CONFIRM price]" }]],
  ])("%s", (_case, text, pieces) => {
    expect(splitLawyerBlanks(text)).toEqual(pieces);
  });

  test("two blanks with one question are filled each at its own place", () => {
    const text = "A [Lawyer to confirm: name] and B [Lawyer to confirm: name].";
    const [, first, , second] = splitLawyerBlanks(text);
    if (first.kind !== "blank" || second.kind !== "blank") throw new Error("expected blanks");
    expect(fillBlank(text, second.start, second.end, "Bea")).toBe("A [Lawyer to confirm: name] and B Bea.");
    expect(fillBlank(text, first.start, first.end, "Al")).toBe("A Al and B [Lawyer to confirm: name].");
  });
});

describe("mergeSectionContent", () => {
  const view: DraftView = {
    draft: { id: "d1", matterId: "m1", title: "T", sections: [], createdAt: "", updatedAt: "" },
    sectionsContent: [{ sectionId: "s1", state: "done", text: "old" }],
    warnings: [{ nodeNumber: "1.", kind: "placeholder", snippet: "[x]" }],
    numbered: [{ number: "1.", text: "old" }],
  };
  test("replaces a section's entry whole and leaves the rest", () => {
    const merged = mergeSectionContent(view, { sectionId: "s1", state: "generating" });
    expect(merged?.sectionsContent).toEqual([{ sectionId: "s1", state: "generating" }]);
    expect(merged?.warnings).toBe(view.warnings);
    expect(merged?.numbered).toBe(view.numbered);
  });
  test("appends a section without an entry; no view stays none", () => {
    expect(mergeSectionContent(view, { sectionId: "s2", state: "error", error: "e" })?.sectionsContent).toHaveLength(2);
    expect(mergeSectionContent(undefined, { sectionId: "s2", state: "generating" })).toBeUndefined();
  });
});

describe("checkNewDraft", () => {
  const row = (title: string, brief: string): SectionRow => ({ key: crypto.randomUUID(), title, brief });
  test.each([
    ["a blank title", { title: "   ", brief: "", rows: [row("", "")] }, { ok: false, error: "titleRequired" }],
    [
      "a row with a title only",
      { title: "T", brief: "", rows: [row("Parties", "")] },
      { ok: false, error: "sectionIncomplete" },
    ],
    [
      "blank rows anywhere are ignored and texts trimmed",
      { title: " SPA ", brief: "  ", rows: [row(" ", ""), row(" Parties ", " Who "), row("", " ")] },
      { ok: true, input: { title: "SPA", brief: "", sections: [{ title: "Parties", brief: "Who" }] } },
    ],
  ])("%s", (_case, form, outcome) => {
    expect(checkNewDraft(form)).toEqual(outcome);
  });
});

describe("buildExportPath", () => {
  test.each([
    [undefined, "Share Purchase Agreement", "Share Purchase Agreement.docx"],
    ["/home/l/atlas/", 'SPA: "final" <v2>', "/home/l/atlas/SPA- -final- -v2-.docx"],
    ["C:\\atlas\\", "  ???  ", "C:\\atlas/draft.docx"],
    ["/m", "Договор", "/m/Договор.docx"],
  ])("%s + %s", (root, name, path) => {
    expect(buildExportPath(root, name, "docx", "draft")).toBe(path);
  });
});

describe("createDraftSequence", () => {
  function bridgeFor(failOn?: string) {
    const bridge = new FakeBridge()
      .answer("create_draft", { id: "d1", matterId: "m1", title: "T", sections: [], createdAt: "", updatedAt: "" })
      .answer("set_draft_brief", null)
      .answer("add_section", ({ title, brief }: Record<string, unknown>) => ({
        id: `s-${String(title)}`,
        title,
        brief,
      }))
      .answer("run_draft", null);
    if (failOn) bridge.fail(failOn, "a section brief must not be empty");
    setBridge(bridge);
    return bridge;
  }
  const sections = [
    { title: "A", brief: "a" },
    { title: "B", brief: "b" },
  ];

  test("brief only when given, sections in order, the run last", async () => {
    const bridge = bridgeFor();
    await expect(createDraftSequence("m1", { title: "T", brief: "Facts", sections, run: true })).resolves.toBe("d1");
    expect(bridge.calls.map((call) => call.cmd)).toEqual([
      "create_draft",
      "set_draft_brief",
      "add_section",
      "add_section",
      "run_draft",
    ]);
    expect(bridge.callsOf("add_section").map((args) => args.title)).toEqual(["A", "B"]);
  });

  test("no brief and no run sends neither; a failing step stops the rest", async () => {
    const saved = bridgeFor();
    await createDraftSequence("m1", { title: "T", brief: "", sections: [], run: false });
    expect(saved.calls.map((call) => call.cmd)).toEqual(["create_draft"]);

    const failing = bridgeFor("add_section");
    await expect(createDraftSequence("m1", { title: "T", brief: "", sections, run: true })).rejects.toBe(
      "a section brief must not be empty",
    );
    expect(failing.calls.map((call) => call.cmd)).toEqual(["create_draft", "add_section"]);
  });
});
