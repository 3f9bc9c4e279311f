import { ChevronDown, ChevronUp, Search, X } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../components/ui/button";
import type { FindState } from "./use-find";

// The search field over the displayed document, its live count and the
// previous, next and clear buttons. The keys of every reader: Ctrl+F (or
// Cmd+F) anywhere in the window puts the cursor in the field, unless a dialog
// holds the window; in the field Enter goes to the next match, Shift+Enter to
// the previous one, and Escape clears it.
export function FindBar({ find }: { find: FindState }) {
  const { t } = useTranslation("documents");
  const field = useRef<HTMLInputElement>(null);
  const active = find.text.trim() !== "";

  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "f") return;
      if (document.querySelector("dialog[open], [aria-modal='true']") !== null) return;
      event.preventDefault();
      field.current?.focus();
      field.current?.select();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);

  const onFieldKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      if (event.shiftKey) find.previous();
      else find.next();
    } else if (event.key === "Escape" && find.text !== "") {
      event.preventDefault();
      event.stopPropagation();
      find.setText("");
    }
  };

  return (
    <div className="flex min-w-0 items-center gap-1">
      <label className="input input-sm flex min-w-0 items-center gap-2">
        <Search aria-hidden="true" className="size-4 text-ink-3" />
        <input
          ref={field}
          type="search"
          value={find.text}
          onChange={(event) => find.setText(event.target.value)}
          onKeyDown={onFieldKeyDown}
          placeholder={t("viewer.search.placeholder")}
          aria-label={t("viewer.search.ariaLabel")}
          className="grow"
        />
      </label>
      {active && (
        <>
          <span role="status" aria-live="polite" className="font-record text-xs whitespace-nowrap text-ink-2">
            {find.total > 0
              ? t("viewer.search.count", { current: find.index + 1, total: find.total })
              : t("viewer.search.none")}
          </span>
          <IconButton label={t("viewer.search.previousAriaLabel")} disabled={find.total === 0} onClick={find.previous}>
            <ChevronUp aria-hidden="true" className="size-4" />
          </IconButton>
          <IconButton label={t("viewer.search.nextAriaLabel")} disabled={find.total === 0} onClick={find.next}>
            <ChevronDown aria-hidden="true" className="size-4" />
          </IconButton>
          <IconButton label={t("viewer.search.clearAriaLabel")} onClick={() => find.setText("")}>
            <X aria-hidden="true" className="size-4" />
          </IconButton>
        </>
      )}
    </div>
  );
}

// A small square button known by its label alone.
export function IconButton({
  label,
  disabled,
  onClick,
  children,
}: {
  label: string;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <Button
      variant="ghost"
      size="sm"
      className="btn-square"
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </Button>
  );
}
