import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import { FakeBridge } from "../../test/fake-bridge";
import { layOutRows } from "../../test/laid-out-rows";
import { emptyNative, renderApp } from "../../test/render-app";
import { summaryOf, withMatterStore } from "./matters-test-support";

layOutRows();

function table() {
  return within(screen.getByRole("table"));
}

async function openNewMatter() {
  await userEvent.click(await screen.findByRole("button", { name: "New matter" }));
  return within(screen.getByRole("dialog", { name: "New matter" }));
}

describe("matters roster", () => {
  test("a failed read shows the command's message and nothing else", async () => {
    renderApp("/matters", emptyNative(new FakeBridge()).fail("list_matters", "database is locked"));
    await screen.findByText("Could not load matters. database is locked");
    expect(screen.queryByRole("button", { name: "New matter" })).toBeNull();
  });

  test("from the empty state: validation messages, then a created matter in the list", async () => {
    const bridge = new FakeBridge();
    withMatterStore(emptyNative(bridge), []);
    renderApp("/matters", bridge);
    await screen.findByText("Create one to start reviewing documents.");
    const dialog = await openNewMatter();

    await userEvent.type(dialog.getByLabelText(/Matter title/), "   ");
    await userEvent.click(dialog.getByRole("checkbox", { name: "India" }));
    await userEvent.click(dialog.getByRole("button", { name: "Create matter" }));
    dialog.getByText("Title is required.");
    dialog.getByText("Client is required.");
    dialog.getByText("Select at least one jurisdiction.");
    expect(dialog.queryByText("Governing law must be one of the selected jurisdictions.")).toBeNull();
    expect(bridge.callsOf("create_matter")).toEqual([]);

    await userEvent.type(dialog.getByLabelText(/Matter title/), " Project Meridian ");
    await userEvent.type(dialog.getByLabelText(/Client/), "Meridian Holdings");
    await userEvent.selectOptions(dialog.getByLabelText("Governing law"), "SG");
    await userEvent.click(dialog.getByRole("checkbox", { name: "India" }));
    await userEvent.click(dialog.getByRole("button", { name: "Create matter" }));
    dialog.getByText("Governing law must be one of the selected jurisdictions.");
    expect(dialog.queryByText("Title is required.")).toBeNull();

    await userEvent.click(dialog.getByRole("checkbox", { name: "Singapore" }));
    await userEvent.click(dialog.getByRole("button", { name: "Create matter" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bridge.callsOf("create_matter")).toEqual([
      {
        new: {
          title: "Project Meridian",
          client: "Meridian Holdings",
          governingLaw: "SG",
          jurisdictions: ["IN", "SG"],
        },
      },
    ]);
    await screen.findByRole("heading", { name: "Matters" });
    expect(table().getByRole("link", { name: /Project Meridian/ }).textContent).toContain("MAT-2026-001");
    table().getByText("Singapore");
    screen.getByText("1 matter · 0 flagged citations across the roster");
  });

  test("a failed create keeps the dialog and its input; opening it again starts afresh", async () => {
    const bridge = emptyNative(new FakeBridge()).fail("create_matter", "database is locked");
    renderApp("/matters", bridge);
    const dialog = await openNewMatter();
    await userEvent.type(dialog.getByLabelText(/Matter title/), "Meridian");
    await userEvent.type(dialog.getByLabelText(/Client/), "Acme");
    await userEvent.click(dialog.getByRole("button", { name: "Create matter" }));
    await screen.findByText("database is locked");
    expect((dialog.getByLabelText(/Matter title/) as HTMLInputElement).value).toBe("Meridian");

    await userEvent.click(dialog.getByRole("button", { name: "Cancel" }));
    const again = await openNewMatter();
    expect((again.getByLabelText(/Matter title/) as HTMLInputElement).value).toBe("");
    expect((again.getByRole("checkbox", { name: "India" }) as HTMLInputElement).checked).toBe(true);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  test("the filter matches title, client and number in any case; totals count every matter", async () => {
    const bridge = new FakeBridge();
    withMatterStore(emptyNative(bridge), [
      summaryOf("m2", { title: "Harbour lease review", matterNumber: "MAT-2026-002" }, { flaggedCitationCount: 3 }),
      summaryOf("m1", { title: "Meridian share purchase", client: "Meridian Holdings", matterNumber: "MAT-2026-001" }),
    ]);
    renderApp("/matters", bridge);
    await screen.findByText("2 matters · 3 flagged citations across the roster");
    expect(
      table()
        .getAllByTestId("matter-row")
        .map((row) => row.textContent),
    ).toEqual([expect.stringContaining("Harbour lease review"), expect.stringContaining("Meridian share purchase")]);
    table().getByText("3 flagged");
    table().getByText("—");

    const filter = screen.getByRole("searchbox");
    await userEvent.type(filter, "mat-2026-001");
    expect(table().getAllByTestId("matter-row")).toHaveLength(1);
    table().getByText("Meridian share purchase");
    await userEvent.clear(filter);
    await userEvent.type(filter, "holdings");
    table().getByText("Meridian share purchase");
    await userEvent.clear(filter);
    await userEvent.type(filter, "zzqx");
    screen.getByText("No matters match “zzqx”.");
    screen.getByText("2 matters · 3 flagged citations across the roster");
    await userEvent.clear(filter);
    await userEvent.type(filter, "   ");
    expect(table().getAllByTestId("matter-row")).toHaveLength(2);
  });

  test("a long roster's first matters show while the rest arrive; its totals wait for them all", async () => {
    const bridge = new FakeBridge();
    withMatterStore(emptyNative(bridge), []);
    const newest = summaryOf("m2", { title: "Harbour lease review" });
    const older = summaryOf("m1", { title: "Meridian share purchase" }, { flaggedCitationCount: 2 });
    let finish!: () => void;
    bridge.answer("list_matters", (_args: Record<string, unknown>, onPart?: (soFar: unknown[]) => void) => {
      onPart?.([newest]);
      return new Promise((resolve) => (finish = () => resolve([newest, older])));
    });
    renderApp("/matters", bridge);
    await waitFor(() => expect(table().getAllByTestId("matter-row")).toHaveLength(1));
    table().getByText("Harbour lease review");
    screen.getByText("Loading matters…");
    await userEvent.type(screen.getByRole("searchbox"), "share purchase");
    screen.getByText("No matters match “share purchase”.");

    finish();
    await screen.findByText("2 matters · 2 flagged citations across the roster");
    // The filter typed meanwhile stays, and now finds the matter that came later.
    expect(table().getAllByTestId("matter-row")).toHaveLength(1);
    table().getByText("Meridian share purchase");
  });

  test("row actions: a closed matter cannot be closed again; delete asks first", async () => {
    const bridge = new FakeBridge();
    withMatterStore(emptyNative(bridge), [
      summaryOf("m2", { title: "Harbour lease review", status: "closed" }),
      summaryOf("m1", { title: "Meridian share purchase" }),
    ]);
    renderApp("/matters", bridge);

    await userEvent.click(await screen.findByRole("button", { name: "Actions for Harbour lease review" }));
    expect((screen.getByRole("menuitem", { name: "Close matter" }) as HTMLButtonElement).disabled).toBe(true);
    await userEvent.click(screen.getByRole("menuitem", { name: "Delete matter…" }));
    let dialog = within(screen.getByRole("dialog", { name: "Delete this matter?" }));
    dialog.getByText(/“Harbour lease review” will be removed from your matters\./);
    dialog.getByText(/It is not a permanent erasure/);
    await userEvent.click(screen.getByTestId("modal-backdrop"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.callsOf("delete_matter")).toEqual([]);

    await userEvent.click(screen.getByRole("button", { name: "Actions for Meridian share purchase" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Close matter" }));
    expect(bridge.callsOf("close_matter")).toEqual([{ matterId: "m1" }]);
    await waitFor(() => expect(table().getAllByText("Closed")).toHaveLength(2));

    await userEvent.click(screen.getByRole("button", { name: "Actions for Meridian share purchase" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Delete matter…" }));
    dialog = within(screen.getByRole("dialog", { name: "Delete this matter?" }));
    await userEvent.click(dialog.getByRole("button", { name: "Delete matter" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bridge.callsOf("delete_matter")).toEqual([{ matterId: "m1" }]);
    await waitFor(() => expect(table().queryByText("Meridian share purchase")).toBeNull());
  });

  // Rows are kept by position; an open menu must not pass to the matter that
  // takes its row when the list changes, or its Delete would act on that one.
  test("a row's open menu shuts when another matter takes its row", async () => {
    const bridge = new FakeBridge();
    const store = withMatterStore(emptyNative(bridge), [summaryOf("m1", { title: "Meridian share purchase" })]);
    const { queryClient } = renderApp("/matters", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Actions for Meridian share purchase" }));
    screen.getByRole("menuitem", { name: "Delete matter…" });

    store.matters.unshift(summaryOf("m2", { title: "Harbour lease review" }));
    await queryClient.invalidateQueries({ queryKey: ["matters"] });
    await screen.findByRole("button", { name: "Actions for Harbour lease review" });
    expect(screen.queryByRole("menu")).toBeNull();

    // The menus now follow the rows' new matters.
    await userEvent.click(screen.getByRole("button", { name: "Actions for Harbour lease review" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Close matter" }));
    expect(bridge.callsOf("close_matter")).toEqual([{ matterId: "m2" }]);
  });

  test("a failed delete leaves the dialog open", async () => {
    const bridge = new FakeBridge();
    withMatterStore(emptyNative(bridge), [summaryOf("m1", { title: "Meridian" })]);
    bridge.fail("delete_matter", "actor is dead — cannot send message");
    renderApp("/matters", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Actions for Meridian" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Delete matter…" }));
    await userEvent.click(screen.getByRole("button", { name: "Delete matter" }));
    await screen.findByText("actor is dead — cannot send message");
    screen.getByRole("dialog", { name: "Delete this matter?" });
  });
});
