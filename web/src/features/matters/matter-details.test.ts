import { describe, expect, test } from "vitest";
import type { MatterDetails } from "../../lib/ipc";
import { filterMatters, filterTexts, parseMatterDetails } from "./matter-details";
import { overviewNextStep } from "./overview-next-step";
import { summaryOf } from "./matters-test-support";

const details = (overrides: Partial<MatterDetails>): MatterDetails => ({
  title: "Meridian",
  client: "Acme",
  governingLaw: "IN",
  jurisdictions: ["IN"],
  ...overrides,
});

describe("matter details check", () => {
  test.each([
    [
      "spaces-only title and client",
      { title: "  ", client: "\t" },
      { title: "titleRequired", client: "clientRequired" },
    ],
    ["no jurisdiction, whatever the governing law", { jurisdictions: [] }, { jurisdictions: "jurisdictionsRequired" }],
    [
      "a governing law outside the list",
      { governingLaw: "SG", jurisdictions: ["IN"] },
      { jurisdictions: "governingLawOutOfScope" },
    ],
    [
      "everything wrong at once",
      { title: "", client: " ", jurisdictions: [] },
      { title: "titleRequired", client: "clientRequired", jurisdictions: "jurisdictionsRequired" },
    ],
  ] as const)("%s", (_case, overrides, errors) => {
    expect(parseMatterDetails(details(overrides as Partial<MatterDetails>))).toEqual({ ok: false, errors });
  });

  test("sends trimmed texts and keeps the order of the ticks", () => {
    expect(
      parseMatterDetails(
        details({ title: "  Meridian SPA ", client: " Acme ", governingLaw: "SG", jurisdictions: ["IN", "SG"] }),
      ),
    ).toEqual({
      ok: true,
      details: { title: "Meridian SPA", client: "Acme", governingLaw: "SG", jurisdictions: ["IN", "SG"] },
    });
  });
});

describe("roster filter", () => {
  const matter = { title: "Harbour LEASE", client: "Port Ltd", matterNumber: "MAT-2026-002" };
  test.each([
    ["mat-2026-002", true],
    ["lease", true],
    ["  port ", true],
    ["   ", true],
    ["", true],
    ["meridian", false],
  ])("%j matches: %s", (filter, shown) => {
    expect(filterMatters([matter], [filterTexts(matter)], filter)).toEqual(shown ? [matter] : []);
  });

  test("keeps the order of the list and pairs each matter with its own texts", () => {
    const matters = ["Beta lease", "Alpha", "Gamma lease"].map((title, i) => ({
      title,
      client: "Client",
      matterNumber: `MAT-2026-00${i}`,
    }));
    expect(filterMatters(matters, matters.map(filterTexts), "LEASE").map((m) => m.title)).toEqual([
      "Beta lease",
      "Gamma lease",
    ]);
  });
});

describe("next step of the overview", () => {
  test.each([
    ["closed, no folder", summaryOf("m1", { status: "closed" }), 0, { key: "closed", tab: "settings" }],
    ["no folder", summaryOf("m1"), 0, { key: "noFolder", tab: "documents" }],
    ["a folder, no documents", summaryOf("m1", { trustedRoot: "/d" }), 3, { key: "noDocuments", tab: "documents" }],
    [
      "flagged quotes",
      summaryOf("m1", { trustedRoot: "/d" }, { documentCount: 2, flaggedCitationCount: 1 }),
      3,
      { key: "flagged", tab: "review" },
    ],
    ["no drafts", summaryOf("m1", { trustedRoot: "/d" }, { documentCount: 2 }), 0, { key: "noDrafts", tab: "drafts" }],
    ["in order", summaryOf("m1", { trustedRoot: "/d" }, { documentCount: 2 }), 1, { key: "ready" }],
  ])("%s", (_case, summary, drafts, step) => {
    expect(overviewNextStep(summary, drafts)).toEqual(step);
  });
});
