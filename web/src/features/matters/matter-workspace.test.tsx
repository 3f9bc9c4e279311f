import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";
import { summaryOf, withMatterStore } from "./matters-test-support";
import { layOutRows } from "../../test/laid-out-rows";

layOutRows();

const meridian = summaryOf("m1", {
  title: "Meridian share purchase",
  client: "Meridian Holdings",
  governingLaw: "GB-EW",
  jurisdictions: ["IN", "GB-EW", "SG"],
});

function nativeWith(...matters: ReturnType<typeof summaryOf>[]) {
  const bridge = new FakeBridge();
  withMatterStore(emptyNative(bridge), matters);
  return bridge;
}

function tabs() {
  return within(screen.getByRole("navigation", { name: "Matter sections" }));
}

function activeTabs() {
  return tabs()
    .getAllByRole("link")
    .filter((link) => link.getAttribute("aria-current") === "page")
    .map((link) => link.textContent);
}

describe("matter workspace", () => {
  test("the header and the tabs with their counts; the Overview tab is active on its own path only", async () => {
    const bridge = nativeWith(summaryOf("m1", { title: "Meridian", governingLaw: "IN" }, { documentCount: 0 }));
    bridge.answer("list_review_rows", [{}, {}]);
    const { router } = renderApp("/matters/m1", bridge);
    await screen.findByRole("heading", { level: 1, name: "Meridian" });
    screen.getByText("MAT-2026-001");
    screen.getByText("Acme · India");
    await waitFor(() => expect(tabs().getByRole("link", { name: /Review/ }).textContent).toBe("Review(2)"));
    expect(
      tabs()
        .getAllByRole("link")
        .map((link) => link.textContent),
    ).toEqual(["Overview", "Documents(0)", "Chat", "Review(2)", "Tables", "Drafts", "Settings"]);
    expect(
      tabs()
        .getAllByRole("link")
        .map((link) => link.querySelector("svg")?.classList[1]),
    ).toEqual([
      "lucide-layout-dashboard",
      "lucide-files",
      "lucide-messages-square",
      "lucide-shield-check",
      "lucide-table",
      "lucide-pen-line",
      "lucide-sliders-horizontal",
    ]);
    expect(activeTabs()).toEqual(["Overview"]);

    await router.navigate({
      to: "/matters/$matterId/documents/$documentId",
      params: { matterId: "m1", documentId: "d1" },
    });
    await waitFor(() => expect(activeTabs()).toEqual(["Documents(0)"]));
  });

  test("a matter that is gone shows the load error instead of the tabs", async () => {
    renderApp("/matters/m9", nativeWith());
    await screen.findByText("Could not load matter. matter not found: m9");
    expect(screen.queryByRole("navigation", { name: "Matter sections" })).toBeNull();
  });

  test("overview: a closed matter without a folder points to Settings", async () => {
    renderApp("/matters/m1", nativeWith(summaryOf("m1", { status: "closed" })));
    const next = within(await screen.findByTestId("next-step"));
    next.getByText("This matter is closed");
    await userEvent.click(next.getByRole("link", { name: "Matter settings" }));
    await screen.findByRole("heading", { name: "Matter settings" });
  });

  test("overview: documents but no drafts suggests a draft; the law cells list the other jurisdictions", async () => {
    const bridge = nativeWith(
      summaryOf("m1", { ...meridian.matter, trustedRoot: "/home/lawyer/meridian" }, { documentCount: 2 }),
    );
    renderApp("/matters/m1", bridge);
    const next = within(await screen.findByTestId("next-step"));
    next.getByText("Start a draft, or ask a question");
    next.getByRole("link", { name: "Go to drafts" });
    screen.getByText("5 Mar 2026");
    screen.getByText("India · Singapore");
    expect(screen.getAllByText("England and Wales").length).toBeGreaterThan(0);
  });

  test("overview: a matter in one jurisdiction says so", async () => {
    renderApp("/matters/m1", nativeWith(summaryOf("m1")));
    await screen.findByText("None — this deal sits in one jurisdiction.");
    within(screen.getByTestId("next-step")).getByText("Choose this matter's folder");
  });
});

describe("matter settings", () => {
  test("saves trimmed details, shows Saved. until the next edit, and refuses bad input", async () => {
    const bridge = nativeWith(meridian);
    renderApp("/matters/m1/settings", bridge);
    const title = (await screen.findByLabelText(/Matter title/)) as HTMLInputElement;
    expect(title.value).toBe("Meridian share purchase");
    expect((screen.getByLabelText("Governing law") as HTMLSelectElement).value).toBe("GB-EW");
    expect((screen.getByRole("checkbox", { name: "Singapore" }) as HTMLInputElement).checked).toBe(true);
    expect(screen.getAllByText("MAT-2026-001")).toHaveLength(2); // header and "Not editable"

    await userEvent.clear(title);
    await userEvent.type(title, "  Meridian SPA  ");
    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    await screen.findByText("Saved.");
    expect(bridge.callsOf("edit_matter")).toEqual([
      {
        matterId: "m1",
        details: {
          title: "Meridian SPA",
          client: "Meridian Holdings",
          governingLaw: "GB-EW",
          jurisdictions: ["IN", "GB-EW", "SG"],
        },
      },
    ]);
    await screen.findByRole("heading", { level: 1, name: "Meridian SPA" });

    await userEvent.click(screen.getByRole("checkbox", { name: "England and Wales" }));
    expect(screen.queryByText("Saved.")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    screen.getByText("Governing law must be one of the selected jurisdictions.");
    expect(bridge.callsOf("edit_matter")).toHaveLength(1);
  });

  test("going straight to another matter's settings shows and saves that matter's details", async () => {
    const bridge = nativeWith(meridian, summaryOf("m2", { title: "Harbour lease review" }));
    const { router } = renderApp("/matters/m2", bridge);
    await screen.findByRole("heading", { level: 1, name: "Harbour lease review" });
    await router.navigate({ to: "/matters/$matterId/settings", params: { matterId: "m1" } });
    expect(((await screen.findByLabelText(/Matter title/)) as HTMLInputElement).value).toBe("Meridian share purchase");

    // The second matter is cached by now, so its settings open without a loading state between.
    await router.navigate({ to: "/matters/$matterId/settings", params: { matterId: "m2" } });
    await screen.findByRole("heading", { level: 1, name: "Harbour lease review" });
    expect((screen.getByLabelText(/Matter title/) as HTMLInputElement).value).toBe("Harbour lease review");
    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    await screen.findByText("Saved.");
    expect(bridge.callsOf("edit_matter")).toEqual([
      {
        matterId: "m2",
        details: { title: "Harbour lease review", client: "Acme", governingLaw: "IN", jurisdictions: ["IN"] },
      },
    ]);
  });

  test("close and reopen swap the row and the header badge", async () => {
    const bridge = nativeWith(meridian);
    renderApp("/matters/m1/settings", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Close matter" }));
    await screen.findByText("Reopen this matter");
    expect(bridge.callsOf("close_matter")).toEqual([{ matterId: "m1" }]);
    screen.getByText("Closed");

    await userEvent.click(screen.getByRole("button", { name: "Reopen matter" }));
    await screen.findByText("Close this matter");
    screen.getByText("Active");
    expect(bridge.callsOf("reopen_matter")).toEqual([{ matterId: "m1" }]);
  });

  test("removing the matter asks, then ends on the roster without it", async () => {
    const bridge = nativeWith(meridian, summaryOf("m2", { title: "Harbour lease review" }));
    const { router } = renderApp("/matters/m1/settings", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Remove matter…" }));
    const dialog = within(screen.getByRole("dialog", { name: "Delete this matter?" }));
    dialog.getByText(/“Meridian share purchase” will be removed/);
    expect(dialog.queryByText(/It is not a permanent erasure/)).toBeNull();
    await userEvent.click(dialog.getByRole("button", { name: "Delete matter" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters"));
    await screen.findByText("Harbour lease review", { selector: "table *" });
    expect(screen.queryByText("Meridian share purchase")).toBeNull();
    expect(bridge.callsOf("delete_matter")).toEqual([{ matterId: "m1" }]);
  });

  test("a failed removal stays on the tab", async () => {
    const bridge = nativeWith(meridian).fail("delete_matter", "database is locked");
    const { router } = renderApp("/matters/m1/settings", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Remove matter…" }));
    await userEvent.click(screen.getByRole("button", { name: "Delete matter" }));
    await screen.findByText("database is locked");
    expect(router.state.location.pathname).toBe("/matters/m1/settings");
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
