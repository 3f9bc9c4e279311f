import { render, screen } from "@testing-library/react";
import { useTranslation } from "react-i18next";
import { describe, expect, test } from "vitest";
import { i18n, namespaces, resources } from ".";

function leafKeys(tree: object, prefix = ""): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === "string" ? [prefix + key] : leafKeys(value as object, `${prefix}${key}.`),
  );
}

describe("text catalogue", () => {
  test("holds the ten namespaces, with the 32 texts of common", () => {
    expect(namespaces).toEqual([
      "common",
      "matters",
      "documents",
      "chat",
      "review",
      "settings",
      "playbooks",
      "tabular",
      "drafting",
      "onboarding",
    ]);
    expect(leafKeys(resources.en.common)).toHaveLength(32);
  });

  test.each([
    [
      "another namespace per call",
      () => i18n.getFixedT(null, "settings")("update.install", { ns: "common" }),
      "Install and restart",
    ],
    [
      "a namespace prefix",
      () => i18n.getFixedT(null, ["chat", "common"])("common:error.generic"),
      "Something went wrong",
    ],
    ["the default namespace", () => i18n.t("nav.workflows"), "Playbooks"],
    [
      "count 0",
      () => i18n.t("matters:detail.overview.next.flaggedTitle", { count: 0 }),
      "0 quotes could not be found in your documents",
    ],
    [
      "count 1",
      () => i18n.t("matters:detail.overview.next.flaggedTitle", { count: 1 }),
      "1 quote could not be found in your documents",
    ],
    [
      "count 2",
      () => i18n.t("matters:detail.overview.next.flaggedTitle", { count: 2 }),
      "2 quotes could not be found in your documents",
    ],
    [
      "a placeholder value",
      () => i18n.t("citation.verdict.verified", { label: "[3]" }),
      "Source [3] — verified against the document",
    ],
    ["a placeholder without a value", () => i18n.t("update.available"), "Version {{version}} is available."],
    [
      "a value that looks like a placeholder",
      () => i18n.t("update.available", { version: "{{x}}" }),
      "Version {{x}} is available.",
    ],
    ["a missing key", () => (i18n.t as (key: string) => string)("nav.nowhere"), "nav.nowhere"],
  ])("looks up %s", (_case, lookup, text) => {
    expect(lookup()).toBe(text);
  });

  test("a value with markup characters is shown as those characters", () => {
    function Banner() {
      const { t } = useTranslation();
      return <p data-testid="body">{t("readiness.wrongProvider.body", { provider: "<b>openai</b> & co" })}</p>;
    }
    render(<Banner />);
    const body = screen.getByTestId("body");
    expect(body.textContent).toContain("set to use <b>openai</b> & co, and");
    expect(body.querySelector("b")).toBeNull();
  });
});
