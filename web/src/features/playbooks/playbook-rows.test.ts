import { describe, expect, test } from "vitest";
import { checkPlaybook, rowsOf, type ColumnRow } from "./playbook-rows";

const row = (name: string, prompt: string): ColumnRow => ({ key: crypto.randomUUID(), name, prompt });

describe("the playbook editor's checks", () => {
  test.each([
    ["both texts blank", " ", "  ", [row("", "")], { name: "nameRequired", body: "bodyRequired" }],
    ["a blank body", "Name", " ", [row("", "")], { body: "bodyRequired" }],
    ["a column without its question", "Name", "Body", [row("Law", ""), row("", "")], { columns: "columnIncomplete" }],
  ])("%s", (_case, name, body, rows, errors) => {
    expect(checkPlaybook(name, body, rows)).toEqual({ ok: false, errors });
  });

  test("trimmed texts, blank rows ignored anywhere, text columns under new ids", () => {
    const checked = checkPlaybook(" SPA ", " First pass ", [row("", ""), row(" Law ", " Which law? "), row("", "")]);
    expect(checked.ok).toBe(true);
    if (!checked.ok) return;
    expect([checked.name, checked.body]).toEqual(["SPA", "First pass"]);
    expect(checked.columns.map(({ name, prompt, format }) => [name, prompt, format])).toEqual([
      ["Law", "Which law?", "text"],
    ]);
    expect(checked.columns[0].id).toMatch(/^[0-9a-f-]{36}$/);
    expect(checkPlaybook("SPA", "Prompt", [row(" ", " ")])).toMatchObject({ ok: true, columns: [] });
  });

  test("a playbook's columns become rows; none gives one blank row", () => {
    expect(rowsOf(undefined).map(({ name, prompt }) => [name, prompt])).toEqual([["", ""]]);
  });
});
