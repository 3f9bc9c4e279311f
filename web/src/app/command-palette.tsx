import { useNavigate } from "@tanstack/react-router";
import { Command } from "cmdk";
import { Briefcase, Settings } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useModalDialog } from "../components/ui/use-modal-dialog";
import { useMatters } from "../features/matters/api";

// Ctrl+K or Cmd+K toggles the palette anywhere in the window; Escape closes
// it. The handler lives as long as the frame. While another dialog is open
// the keys do not open the palette: that dialog holds the window until it is
// finished or cancelled, and a palette under it could not be reached.
export function usePaletteKeys(setOpen: (update: (open: boolean) => boolean) => void): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k") {
        event.preventDefault();
        const otherDialog = document.querySelector("dialog[open]:not([data-command-palette])") !== null;
        setOpen((open) => !open && !otherDialog);
      } else if (event.key === "Escape") {
        setOpen(() => false);
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [setOpen]);
}

// Jumps to a place or a matter by typing a few letters of it. The typed text
// goes when the palette closes, since the box is unmounted then.
export function CommandPalette({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const matters = useMatters();
  const [search, setSearch] = useState("");
  const dialog = useRef<HTMLDialogElement>(null);
  const handlers = useModalDialog(dialog, onClose);

  const go = (to: string) => {
    onClose();
    void navigate({ to });
  };

  return (
    <dialog
      ref={dialog}
      aria-label={t("commandPalette.label")}
      data-command-palette=""
      className="fixed inset-0 m-0 h-full max-h-none w-full max-w-none border-0 bg-black/40 p-0 text-base-content backdrop:bg-transparent"
      data-testid="palette-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      {...handlers}
    >
      <div className="mx-auto mt-[15vh] w-[calc(100%-2rem)] max-w-[32rem] overflow-hidden rounded-box border border-line bg-base-100">
        <Command label={t("commandPalette.label")} className="flex flex-col">
          <Command.Input
            value={search}
            onValueChange={setSearch}
            placeholder={t("commandPalette.placeholder")}
            className="w-full border-b border-line bg-transparent px-4 py-3 outline-none"
          />
          {/* Outside the list: a listbox may hold options and groups only. */}
          <Command.Empty className="px-3 py-4 text-center text-ink-2">{t("commandPalette.noResults")}</Command.Empty>
          <Command.List className="max-h-80 overflow-y-auto p-1">
            <Command.Group heading={t("commandPalette.groupNavigate")} className="pn-palette-group">
              <Command.Item value={t("nav.matters")} onSelect={() => go("/matters")} className="pn-palette-item">
                <Briefcase size={14} aria-hidden="true" />
                {t("nav.matters")}
              </Command.Item>
              <Command.Item value={t("nav.settings")} onSelect={() => go("/settings")} className="pn-palette-item">
                <Settings size={14} aria-hidden="true" />
                {t("nav.settings")}
              </Command.Item>
            </Command.Group>
            <Command.Group heading={t("commandPalette.groupMatters")} className="pn-palette-group">
              {(matters.data ?? []).map(({ matter }) => (
                <Command.Item
                  key={matter.id}
                  value={`${matter.matterNumber} ${matter.title}`}
                  onSelect={() => go(`/matters/${matter.id}`)}
                  className="pn-palette-item"
                >
                  <span className="shrink-0 font-record text-xs text-ink-3">{matter.matterNumber}</span>
                  <span className="truncate">{matter.title}</span>
                </Command.Item>
              ))}
            </Command.Group>
          </Command.List>
        </Command>
      </div>
    </dialog>
  );
}
