import { Link } from "@tanstack/react-router";
import { useEffect, useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { errorText } from "../../lib/error-text";
import { usePlaybooks } from "./api";

// Sends a saved prompt as the next message. Playbooks that hold columns start
// a comparison instead, so they are not offered here.
export function PlaybookPicker({
  onRun,
  disabled = false,
}: {
  onRun: (text: string) => Promise<unknown>;
  disabled?: boolean;
}) {
  const { t } = useTranslation("chat");
  const playbooks = usePlaybooks();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const panelId = useId();

  // The panel stays open while focus is inside it.
  useEffect(() => {
    if (!open) return;
    const onFocusIn = (event: FocusEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onPointerDown = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("pointerdown", onPointerDown);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("focusin", onFocusIn);
      document.removeEventListener("pointerdown", onPointerDown);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [open]);

  const run = (body: string) => {
    setOpen(false);
    (document.activeElement as HTMLElement | null)?.blur();
    onRun(body).catch(() => {
      // The error toast has said it.
    });
  };

  const offered = (playbooks.data ?? []).filter((playbook) => playbook.columns.length === 0);
  let content;
  if (playbooks.isPending) {
    content = <p className="text-center text-sm text-ink-2">{t("workflowPicker.loading")}</p>;
  } else if (playbooks.isError) {
    content = (
      <p role="alert" className="text-sm text-error">
        {t("workflowPicker.error", { error: errorText(playbooks.error, "") })}
      </p>
    );
  } else if (offered.length === 0) {
    content = (
      <p className="text-sm text-ink-2">
        {t("workflowPicker.empty")}{" "}
        <Link to="/workflows" className="link">
          {t("workflowPicker.emptyLink")}
        </Link>
      </p>
    );
  } else {
    content = (
      <ul className="flex max-h-72 flex-col gap-1 overflow-y-auto">
        {offered.map((playbook) => (
          <li key={playbook.id}>
            <Button
              variant="ghost"
              size="sm"
              className="w-full justify-start"
              disabled={disabled}
              onClick={() => run(playbook.body)}
            >
              {playbook.name}
            </Button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div ref={root} className="relative inline-block">
      <Button
        variant="outline"
        size="sm"
        aria-label={t("workflowPicker.triggerAriaLabel")}
        aria-expanded={open}
        aria-controls={open ? panelId : undefined}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        {t("workflowPicker.trigger")}
      </Button>
      {open && (
        <div
          id={panelId}
          role="group"
          aria-label={t("workflowPicker.heading")}
          className="absolute bottom-full right-0 z-20 mb-2 flex w-80 max-w-[20rem] flex-col gap-2 rounded-box border border-line bg-base-100 p-3 shadow-lg"
        >
          <h3 className="font-medium">{t("workflowPicker.heading")}</h3>
          <p className="text-xs text-ink-2">{t("workflowPicker.explainer")}</p>
          {content}
        </div>
      )}
    </div>
  );
}
