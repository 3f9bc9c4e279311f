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

  test("every kind the native side sends has a text of its own", () => {
    expect([...knownActivityKinds].sort()).toEqual([...nativeKinds].sort());
    for (const kind of nativeKinds) {
      const text = i18n.t(`settings:activity.kind.${activityKind(kind)}`);
      expect(text, kind).not.toBe("Something happened");
      expect(text, kind).not.toMatch(/^activity\.kind\./);
    }
  });
});
