export type Theme = "pellarion-light" | "pellarion-dark";

export const themeStorageKey = "pellarion-theme";

// The stored theme when it is one of the two; otherwise the system's
// colour-scheme preference decides.
export function initialTheme(stored: string | null, prefersDark: boolean): Theme {
  if (stored === "pellarion-light" || stored === "pellarion-dark") return stored;
  return prefersDark ? "pellarion-dark" : "pellarion-light";
}

export function readInitialTheme(): Theme {
  return initialTheme(
    window.localStorage.getItem(themeStorageKey),
    window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false,
  );
}

export function applyTheme(theme: Theme): void {
  document.documentElement.dataset.theme = theme;
  window.localStorage.setItem(themeStorageKey, theme);
}
