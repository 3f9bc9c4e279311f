import { describe, expect, test } from "vitest";
import nativeActivity from "../../../../src/settings/activity.cpp?raw";
import { i18n } from "../../i18n";
import { activityKind, knownActivityKinds } from "./activity-kind";

// The kinds are named where the native side describes each event
// (`Described{"kind", …}`); the list here must follow them.
const nativeKinds = [...new Set([...nativeActivity.matchAll(/Described\{"(\w+)"/g)].map((found) => found[1]))];

describe("activity kinds", () => {
  test("the native side's kinds are found", () => {
    expect(nativeKinds.length).toBeGreaterThanOrEqual(20);
  });

  // A draft's brief is the one kind left to "Something happened".
  test("every kind the native side sends but a draft's brief has a text of its own", () => {
    const named = nativeKinds.filter((kind) => kind !== "draftBriefSet");
    expect([...knownActivityKinds].sort()).toEqual(named.sort());
    for (const kind of named) {
      const text = i18n.t(`settings:activity.kind.${activityKind(kind)}`);
      expect(text, kind).not.toBe("Something happened");
      expect(text, kind).not.toMatch(/^activity\.kind\./);
    }
    expect(i18n.t(`settings:activity.kind.${activityKind("draftBriefSet")}`)).toBe("Something happened");
  });
});
