import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { format } from "date-fns";
import { describe, expect, test } from "vitest";
import type { ActivityEntry, SystemStatus } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { layOutRows } from "../../test/laid-out-rows";
import { emptyNative, renderApp } from "../../test/render-app";

const status = (over: Partial<SystemStatus["storage"]> = {}, ai: Partial<SystemStatus["ai"]> = {}): SystemStatus => ({
  storage: { readable: true, matters: 3, documents: 12, drafts: 1, tables: 2, workflows: 4, events: 57, ...over },
  ai: { tier: "desktopByok", keyPresent: false, ready: false, simulated: false, ...ai },
  version: "0.1.0",
});

describe("privacy", () => {
  test("follows the stored tier and corpus mode", async () => {
    const bridge = emptyNative(new FakeBridge()).answer("get_deployment_settings", {
      modelTier: "serverManagedSingle",
      roleSelections: [],
      corpusMode: "pellarionCorpus",
    });
    renderApp("/settings/privacy", bridge);
    await screen.findByText("Proxied through Pellarion's servers.");
    screen.getByText("The query reaches our servers. Your matter's documents do not.");
    screen.getByText("Nothing is synced. There is nowhere for it to go yet.");
    screen.getByText("Not available yet");
  });

  test("says so when the settings cannot be read", async () => {
    renderApp("/settings/privacy", emptyNative(new FakeBridge()).fail("get_deployment_settings", "actor is dead"));
    await screen.findByText("Could not read your privacy settings: actor is dead");
    expect(screen.queryByText("Not available yet")).toBeNull();
  });
});

describe("status", () => {
  test("checking until a status comes", async () => {
    renderApp("/settings/status", emptyNative(new FakeBridge()).fail("get_system_status", "database is locked"));
    await screen.findByText("Checking…");
    expect(screen.queryByRole("heading", { name: "Status" })).toBeNull();
  });

  test("the counts, the chat job's readiness and the version", async () => {
    const bridge = emptyNative(new FakeBridge()).answer(
      "get_system_status",
      status({}, { tier: "serverManagedTeam", provider: "openai", keyPresent: true }),
    );
    renderApp("/settings/status", bridge);
    await screen.findByText("Your record on this computer");
    screen.getByText("Readable");
    expect(
      ["matters", "documents", "drafts", "tables", "workflows", "events"].map(
        (count) => screen.getByTestId(`count-${count}`).textContent,
      ),
    ).toEqual(["3", "12", "1", "2", "4", "57"]);
    screen.getByText("Not ready");
    screen.getByText("We run it for your firm");
    screen.getByText("openai");
    screen.getByText("Not chosen yet");
    screen.getByText("Present");
    expect(screen.getByTestId("status-version").textContent).toBe("0.1.0");
  });

  test("an unreadable record shows its error and no counts", async () => {
    const bridge = emptyNative(new FakeBridge()).answer(
      "get_system_status",
      status({ readable: false, matters: 0, error: "no such table: drafts" }),
    );
    renderApp("/settings/status", bridge);
    await screen.findByText("Cannot be read");
    screen.getByText("no such table: drafts");
    expect(screen.queryByTestId("count-matters")).toBeNull();
  });

  test("showing the logs before any was written says so", async () => {
    const bridge = emptyNative(new FakeBridge()).fail("reveal_logs", "no log files have been written yet");
    renderApp("/settings/status", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Show log files" }));
    await screen.findByText("Could not open the log folder: no log files have been written yet");
  });
});

describe("activity", () => {
  layOutRows();

  const entry = (id: string, kind: string, extra: Partial<ActivityEntry> = {}): ActivityEntry => ({
    id,
    kind,
    at: "2026-03-05T14:07:00Z",
    ...extra,
  });

  test("loading, then the error alone", async () => {
    let fail!: (reason: string) => void;
    const bridge = emptyNative(new FakeBridge()).answer(
      "list_activity",
      () => new Promise((_resolve, reject) => (fail = reject)),
    );
    renderApp("/settings/activity", bridge);
    await screen.findByText("Loading activity…");
    fail("database is locked");
    await screen.findByText("Could not load activity: database is locked");
    expect(screen.queryByRole("heading", { name: "Activity" })).toBeNull();
  });

  test("an empty record", async () => {
    renderApp("/settings/activity", emptyNative(new FakeBridge()));
    await screen.findByText("Nothing has happened yet.");
  });

  test("each entry: its time, its kind's text, its subject and the way to its matter", async () => {
    const bridge = emptyNative(new FakeBridge()).answer("list_activity", [
      entry("e1", "matterCreated", { matterId: "m1", subject: "Meridian" }),
      entry("e2", "draftBriefSet"),
      entry("e3", "documentRead"),
      entry("e4", "kindOfALaterBuild"),
    ]);
    renderApp("/settings/activity", bridge);
    const rows = await screen.findAllByTestId("activity-row");
    expect(rows).toHaveLength(4);
    const time = rows[0].querySelector("time")!;
    expect(time.getAttribute("datetime")).toBe("2026-03-05T14:07:00Z");
    expect(time.textContent).toBe(format(new Date("2026-03-05T14:07:00Z"), "d MMM yyyy, HH:mm"));
    expect(rows[0].textContent).toContain("Matter opened — Meridian");
    expect(within(rows[0]).getByRole("link", { name: "Open matter" }).getAttribute("href")).toBe("/matters/m1");
    expect(rows[1].textContent).toContain("Something happened");
    expect(rows[2].textContent).toContain("Document read");
    expect(within(rows[2]).queryByRole("link")).toBeNull();
    expect(rows[3].textContent).toContain("Something happened");
  });

  test("a long record draws only the rows near the view", async () => {
    const entries = Array.from({ length: 200 }, (_, i) => entry(`e${i}`, "chatTurn", { matterId: "m1" }));
    renderApp("/settings/activity", emptyNative(new FakeBridge()).answer("list_activity", entries));
    await screen.findAllByTestId("activity-row");
    await waitFor(() => {
      const drawn = screen.getAllByTestId("activity-row").length;
      // The 15 rows that fit, and a few beyond.
      expect(drawn).toBeGreaterThanOrEqual(15);
      expect(drawn).toBeLessThan(30);
    });
  });
});
