import { Search } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Kbd } from "../components/ui/kbd";
import { ThemeButton } from "./theme-button";

export function Header({ onOpenPalette }: { onOpenPalette: () => void }) {
  const { t } = useTranslation();
  return (
    <header className="flex h-12 shrink-0 items-center justify-between gap-4 border-b border-line px-4">
      <button
        type="button"
        onClick={onOpenPalette}
        className="flex min-w-0 items-center gap-2 rounded-field px-2 py-1 text-ink-3 hover:bg-base-300"
      >
        <Search size={14} aria-hidden="true" />
        <span className="truncate">{t("commandPalette.placeholder")}</span>
        <Kbd>Ctrl K</Kbd>
      </button>
      <ThemeButton />
    </header>
  );
}
