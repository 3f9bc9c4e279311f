import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import type { Draft, DraftView } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";
import { summaryOf, withMatterStore } from "../matters/matters-test-support";

const now = new Date().toISOString();

function draftOf(id: string, overrides: Partial<Draft> = {}): Draft {
  return { id, matterId: "m1", title: `Draft ${id}`, sections: [], createdAt: now, updatedAt: now, ...overrides };
}

function viewOf(draft: Draft, overrides: Partial<DraftView> = {}): DraftView {
  return { draft, sectionsContent: [], warnings: [], numbered: [], ...overrides };
}

function native() {
  const bridge = new FakeBridge();
  withMatterStore(emptyNative(bridge), [summaryOf("m1", { trustedRoot: "/home/l/atlas" })]);
  return bridge;
}

const never = () => new Promise(() => {});

describe("drafts list", () => {
  test("loading, then the error with the native text", async () => {
    const bridge = native().answer("list_drafts", never);
    renderApp("/matters/m1/drafts", bridge);
    await screen.findByText("Loading drafts…");

    const failing = native().fail("list_drafts", "database is locked");
    renderApp("/matters/m1/drafts", failing);
    await screen.findByText("Could not load drafts. database is locked");
  });

  test("empty, then the drafts in the order received with their counts", async () => {
    renderApp("/matters/m1/drafts", native().answer("list_drafts", []));
    await screen.findByText("No drafts yet.");
    screen.getByText("Create one to start drafting sections.");

    const sections = [
      { id: "s1", title: "A", brief: "a" },
      { id: "s2", title: "B", brief: "b" },
    ];
    renderApp(
      "/matters/m1/drafts",
      native().answer("list_drafts", [draftOf("d2", { title: "Lease", sections }), draftOf("d1", { title: "Memo" })]),
    );
    const rows = await screen.findAllByTestId("draft-row");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Lease2 sections · Updated less than a minute ago",
      "Memo0 sections · Updated less than a minute ago",
    ]);
  });

  test("new draft checks the form, then creates, adds sections and opens the editor", async () => {
    const draft = draftOf("d9", { title: "SPA" });
    const bridge = native()
      .answer("list_drafts", [])
      .answer("create_draft", draft)
      .answer("add_section", ({ title, brief }: Record<string, unknown>) => ({ id: "s1", title, brief }))
      .answer("get_draft_view", viewOf(draft));
    const { router } = renderApp("/matters/m1/drafts", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "New draft" }));
    const dialog = within(screen.getByRole("dialog"));
    await userEvent.click(dialog.getByRole("button", { name: "Save for later" }));
    dialog.getByText("Give the document a title.");
    await userEvent.type(dialog.getByLabelText(/Document title/), "  SPA ");
    await userEvent.type(dialog.getByLabelText("Sections (optional) 1"), "Parties");
    await userEvent.click(dialog.getByRole("button", { name: "Save for later" }));
    dialog.getByText("Every section needs both a title and a brief.");
    expect(bridge.callsOf("create_draft")).toEqual([]);

    await userEvent.type(dialog.getAllByPlaceholderText(/Define the key terms/)[0], "Who signs");
    await userEvent.click(dialog.getByRole("button", { name: "Save for later" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters/m1/drafts/d9"));
    expect(bridge.callsOf("create_draft")).toEqual([{ matterId: "m1", title: "SPA" }]);
    expect(bridge.callsOf("set_draft_brief")).toEqual([]);
    expect(bridge.callsOf("add_section")).toEqual([{ draftId: "d9", title: "Parties", brief: "Who signs" }]);
    expect(bridge.callsOf("run_draft")).toEqual([]);
    // The dialog and the list that opened it are gone; the focus is not left on the page.
    const heading = await screen.findByRole("heading", { name: "SPA" });
    await waitFor(() => expect(document.activeElement).toBe(heading));
  });

  test("delete asks first; a failed delete keeps the question", async () => {
    const bridge = native()
      .answer("list_drafts", [draftOf("d1", { title: "Memo" })])
      .fail("delete_draft", "disk full");
    renderApp("/matters/m1/drafts", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Delete Memo" }));
    const dialog = within(screen.getByRole("dialog"));
    dialog.getByText(
      "“Memo” and everything drafted for it will be removed. The documents it was drafted from are untouched.",
    );
    await userEvent.click(dialog.getByRole("button", { name: "Delete draft" }));
    await screen.findByText("disk full");
    expect(screen.getByRole("dialog")).toBeTruthy();
  });
});

describe("draft editor", () => {
  const sections = [
    { id: "s1", title: "Parties", brief: "a" },
    { id: "s2", title: "Price", brief: "b" },
    { id: "s3", title: "Law", brief: "c" },
  ];
  const draft = draftOf("d1", { title: "SPA", sections });

  test("loading, then the error with the native text", async () => {
    renderApp("/matters/m1/drafts/d1", native().answer("get_draft_view", never));
    await screen.findByText("Loading draft…");
    renderApp("/matters/m1/drafts/d1", native().fail("get_draft_view", "draft not found"));
    await screen.findByText("Could not load draft. draft not found");
  });

  test("progress events of this draft fold into the cards; other drafts' are ignored", async () => {
    const bridge = native().answer(
      "get_draft_view",
      viewOf(draft, { sectionsContent: [{ sectionId: "s1", state: "done", text: "Old text" }] }),
    );
    renderApp("/matters/m1/drafts/d1", bridge);
    const card = async (title: string) => within(await screen.findByRole("region", { name: title }));
    await (await card("Parties")).findByText("Old text");
    (await card("Price")).getByText("Not started");
    await waitFor(() => expect(bridge.listenerCount("draft-section-done")).toBe(1));

    bridge.emit("draft-section-started", { draftId: "d1", sectionId: "s1" });
    bridge.emit("draft-section-started", { draftId: "other", sectionId: "s2" });
    await (await card("Parties")).findByText("Generating…");
    (await card("Price")).getByText("Not started");

    bridge.emit("draft-section-done", { draftId: "d1", content: { sectionId: "s1", state: "done", text: "New text" } });
    bridge.emit("draft-section-failed", { draftId: "d1", sectionId: "s2", error: "anthropic: overloaded" });
    await (await card("Parties")).findByText("New text");
    (await card("Price")).getByText("anthropic: overloaded");
  });

  test("a failed section without a text, the fill banner and the things to check", async () => {
    renderApp(
      "/matters/m1/drafts/d1",
      native().answer(
        "get_draft_view",
        viewOf(draft, {
          sectionsContent: [{ sectionId: "s3", state: "error" }],
          warnings: [
            { nodeNumber: "1.", kind: "lawyerToConfirm", snippet: "[Lawyer to confirm: date]" },
            { nodeNumber: "1.", kind: "citationNeeded", snippet: "shares [citation needed]" },
            { nodeNumber: "2.", kind: "placeholder", snippet: "{{party}} signs" },
          ],
        }),
      ),
    );
    await screen.findByText("Drafting failed.");
    screen.getByText("1 blank to fill in");
    const check = within(screen.getByTestId("check-box"));
    check.getByText("2 things to check");
    expect(check.getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "Citation needed: shares [citation needed]",
      "Placeholder: {{party}} signs",
    ]);
  });

  test("a blank is filled in place; spaces or Escape send nothing", async () => {
    const text = "Paid on [LAWYER TO CONFIRM: completion date] to [lawyer to confirm:].";
    const bridge = native()
      .answer("get_draft_view", viewOf(draft, { sectionsContent: [{ sectionId: "s2", state: "done", text }] }))
      .answer("edit_section_text", null);
    renderApp("/matters/m1/drafts/d1", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "completion date" }));
    await userEvent.type(screen.getByRole("textbox", { name: "completion date" }), "   {Enter}");
    await userEvent.click(await screen.findByRole("button", { name: "Fill this in" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Fill this in" }), "Acme{Escape}");
    expect(bridge.callsOf("edit_section_text")).toEqual([]);

    await userEvent.click(await screen.findByRole("button", { name: "Fill this in" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Fill this in" }), " Acme Ltd {Enter}");
    await waitFor(() => expect(bridge.callsOf("edit_section_text")).toHaveLength(1));
    expect(bridge.callsOf("edit_section_text")[0]).toEqual({
      draftId: "d1",
      sectionId: "s2",
      text: "Paid on [LAWYER TO CONFIRM: completion date] to Acme Ltd.",
    });
  });

  test("the brief is saved exactly as typed, unchanged too, with the re-run reminder", async () => {
    const bridge = native()
      .answer("get_draft_view", viewOf({ ...draft, brief: "Acme buys." }))
      .answer("set_draft_brief", null);
    renderApp("/matters/m1/drafts/d1", bridge);
    await screen.findByText("Acme buys.");
    await userEvent.click(screen.getByRole("button", { name: "Edit brief" }));
    expect(screen.queryByRole("button", { name: "Edit brief" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Save brief" }));
    await screen.findByText("Saved. Press Run to redraft from the corrected facts.");
    await userEvent.click(screen.getByRole("button", { name: "Edit brief" }));
    const area = screen.getByRole("textbox", { name: "What this document is about" });
    await userEvent.clear(area);
    await userEvent.type(area, "  Widgets sells.  ");
    await userEvent.click(screen.getByRole("button", { name: "Save brief" }));
    await waitFor(() => expect(bridge.callsOf("set_draft_brief")).toHaveLength(2));
    expect(bridge.callsOf("set_draft_brief").map((args) => args.brief)).toEqual(["Acme buys.", "  Widgets sells.  "]);
  });

  test("a section is added trimmed, edited from its chip, and an edit refused keeps the form", async () => {
    const bridge = native()
      .answer("get_draft_view", viewOf(draft))
      .answer("add_section", ({ title, brief }: Record<string, unknown>) => ({ id: "s4", title, brief }))
      .fail("edit_section", "this section does not exist on the draft");
    renderApp("/matters/m1/drafts/d1", bridge);
    await userEvent.type(await screen.findByRole("textbox", { name: /Section title/ }), "  Boilerplate ");
    await userEvent.type(screen.getByRole("textbox", { name: /Brief/ }), " Notices {Enter}");
    await waitFor(() =>
      expect(bridge.callsOf("add_section")).toEqual([{ draftId: "d1", title: "Boilerplate", brief: "Notices" }]),
    );
    await waitFor(() => expect(screen.getByRole("textbox", { name: /Section title/ })).toHaveProperty("value", ""));

    await userEvent.click(screen.getByRole("button", { name: "Edit Price" }));
    screen.getByText(/^Editing “Price”\. Saving discards any text already drafted for it/);
    expect(screen.getByRole("textbox", { name: /Section title/ })).toHaveProperty("value", "Price");
    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    await screen.findByText("this section does not exist on the draft");
    expect(screen.getByRole("textbox", { name: /Brief/ })).toHaveProperty("value", "b");
    screen.getByRole("button", { name: "Save changes" });
  });

  test("download with a cancelled save dialog exports nothing and still renders", async () => {
    const bridge = native()
      .answer("get_draft_view", viewOf(draft))
      .answer("plugin:dialog|save", null)
      .fail("render_draft", "docx build/pack failed: out of memory");
    renderApp("/matters/m1/drafts/d1", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Download .docx" }));
    await screen.findByText("Could not render the draft. docx build/pack failed: out of memory");
    expect(bridge.callsOf("plugin:dialog|save")).toEqual([
      {
        options: { defaultPath: "/home/l/atlas/SPA.docx", filters: [{ name: "Word document", extensions: ["docx"] }] },
      },
    ]);
    expect(bridge.callsOf("export_draft")).toEqual([]);
    expect(bridge.callsOf("render_draft")).toHaveLength(1);
  });
});
