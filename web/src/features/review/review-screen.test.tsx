import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, describe, expect, test, vi, type MockInstance } from "vitest";
import type { ReviewRow } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";
import { summaryOf, withMatterStore } from "../matters/matters-test-support";

const rowOf = (id: string, verification: ReviewRow["verification"], citation?: ReviewRow["citation"]): ReviewRow => ({
  id,
  matterId: "m1",
  source: `Lease ${id}`,
  clause: "Rent",
  extractedValue: `value ${id}`,
  ...(citation ? { citation } : {}),
  verification,
});

function native(rows: ReviewRow[] | string) {
  const bridge = new FakeBridge();
  withMatterStore(emptyNative(bridge), [summaryOf("m1")]);
  return typeof rows === "string"
    ? bridge.fail("list_review_rows", rows)
    : bridge.answer("list_review_rows", rows).answer("get_document", () => new Promise(() => {}));
}

describe("the citation check", () => {
  let width: MockInstance<() => number>;
  beforeAll(() => {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
    width = vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  });
  afterEach(() => width.mockReturnValue(1000));
  afterAll(() => vi.restoreAllMocks());

  test.each([
    ["no rows", [], "0 extracted fields · 0 flagged"],
    ["one flagged row", [rowOf("a", "not-found")], "1 extracted field · 1 flagged"],
    ["pending rows are not flagged", [rowOf("a", "pending"), rowOf("b", "verified")], "2 extracted fields · 0 flagged"],
  ])("%s: the summary", async (_case, rows, summary) => {
    renderApp("/matters/m1/reviews", native(rows));
    await screen.findByText(summary);
    if (rows.length === 0) screen.getByText(/Nothing to check yet/);
  });

  test("a failed read shows its text and zeros", async () => {
    renderApp("/matters/m1/reviews", native("database is locked"));
    await screen.findByText("Could not load review rows: database is locked");
    screen.getByText("0 extracted fields · 0 flagged");
  });

  test("rows show their verdicts, and a chip opens the cited passage", async () => {
    const { router } = renderApp(
      "/matters/m1/reviews",
      native([
        rowOf("a", "verified-from-ocr", { number: 2, label: "[2]", documentId: "d7", span: "five hundred" }),
        rowOf("b", "not-found"),
      ]),
    );
    const rows = await screen.findAllByTestId("review-row");
    within(rows[0]).getByText("Verified (from scan)");
    within(rows[1]).getByText("Flagged");
    within(rows[1]).getByText("No citation");
    await userEvent.click(within(rows[0]).getByRole("button", { name: "Source: [2]" }));
    expect(router.state.location.pathname).toBe("/matters/m1/documents/d7");
    expect(router.state.location.search).toEqual({ quote: "five hundred" });
  });

  // The grid's fixed columns take 46.5rem and its border 2 px; the value
  // column needs 12rem more, whatever the window's width.
  test.each([
    [937, "cards"],
    [938, "grid"],
  ])("a region %i px wide shows the rows as %s", async (px, layout) => {
    width.mockReturnValue(px);
    renderApp("/matters/m1/reviews", native([rowOf("a", "verified"), rowOf("b", "not-found")]));
    if (layout === "grid") {
      expect(await screen.findAllByTestId("review-row")).toHaveLength(2);
      expect(screen.queryByTestId("review-card")).toBeNull();
      return;
    }
    const cards = await screen.findAllByTestId("review-card");
    expect(cards).toHaveLength(2);
    within(cards[0]).getByText("value a");
    expect(within(cards[0]).queryByText("Lease a")).toBeNull();
    expect(screen.queryByRole("table")).toBeNull();
  });
});
