import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { Button } from "../../components/ui/button";

// A button of the composer that opens a panel above it. The panel closes on
// Escape, on a press outside it and when focus leaves it; `children` gets a
// way to close it (after a choice that ends the panel's use).
export function ComposerPopover({
  trigger,
  triggerAriaLabel,
  heading,
  explainer,
  disabled = false,
  children,
}: {
  trigger: ReactNode;
  triggerAriaLabel: string;
  heading: string;
  explainer: string;
  disabled?: boolean;
  children: (close: () => void) => ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const panelId = useId();

  useEffect(() => {
    if (!open) return;
    const outside = (event: Event) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("focusin", outside);
    document.addEventListener("pointerdown", outside);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("focusin", outside);
      document.removeEventListener("pointerdown", outside);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [open]);

  return (
    <div ref={root} className="relative inline-block">
      <Button
        variant="outline"
        size="sm"
        aria-label={triggerAriaLabel}
        aria-expanded={open}
        aria-controls={open ? panelId : undefined}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        {trigger}
      </Button>
      {open && (
        <div
          id={panelId}
          role="group"
          aria-label={heading}
          className="absolute bottom-full right-0 z-20 mb-2 flex w-80 max-w-[20rem] flex-col gap-2 rounded-box border border-line bg-base-100 p-3 shadow-lg"
        >
          <h3 className="font-medium">{heading}</h3>
          <p className="text-xs text-ink-2">{explainer}</p>
          {children(() => setOpen(false))}
        </div>
      )}
    </div>
  );
}
