import { Moon, Sun } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { applyTheme, readInitialTheme } from "./theme";

// Applies and stores the theme from the moment the frame mounts, and switches
// between the two on a click.
export function ThemeButton() {
  const { t } = useTranslation("settings");
  const [theme, setTheme] = useState(readInitialTheme);
  useEffect(() => applyTheme(theme), [theme]);

  const dark = theme === "pellarion-dark";
  const label = dark ? t("theme.switchToLight") : t("theme.switchToDark");
  return (
    <button
      type="button"
      className="btn btn-ghost btn-sm btn-square"
      aria-label={label}
      title={label}
      onClick={() => setTheme(dark ? "pellarion-light" : "pellarion-dark")}
    >
      {dark ? <Sun size={16} aria-hidden="true" /> : <Moon size={16} aria-hidden="true" />}
    </button>
  );
}
