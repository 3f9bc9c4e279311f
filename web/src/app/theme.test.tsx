import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import "../i18n";
import { initialTheme, themeStorageKey } from "./theme";
import { ThemeButton } from "./theme-button";

function preferDark(dark: boolean) {
  window.matchMedia = ((query: string) => ({ matches: dark && query.includes("dark") })) as typeof window.matchMedia;
}

describe("themes", () => {
  test.each([
    ["pellarion-dark", false, "pellarion-dark"],
    ["pellarion-light", true, "pellarion-light"],
    [null, true, "pellarion-dark"],
    [null, false, "pellarion-light"],
    ["bogus", true, "pellarion-dark"],
    ["Pellarion-Dark", false, "pellarion-light"],
  ] as const)("stored %j with a dark preference %j gives %s", (stored, dark, theme) => {
    expect(initialTheme(stored, dark)).toBe(theme);
  });

  test("the button applies and stores the theme at once, then switches it", async () => {
    preferDark(true);
    window.localStorage.setItem(themeStorageKey, "bogus");
    render(<ThemeButton />);
    expect(document.documentElement.dataset.theme).toBe("pellarion-dark");
    expect(window.localStorage.getItem(themeStorageKey)).toBe("pellarion-dark");

    await userEvent.click(screen.getByRole("button", { name: "Switch to light theme" }));
    expect(document.documentElement.dataset.theme).toBe("pellarion-light");
    expect(window.localStorage.getItem(themeStorageKey)).toBe("pellarion-light");
    expect(screen.getByRole("button", { name: "Switch to dark theme" }).title).toBe("Switch to dark theme");
  });
});
