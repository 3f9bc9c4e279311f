import { useEffect, useId, useRef, type ReactNode } from "react";

// A modal box over a dimmed backdrop. It closes (through `onClose`) on Escape
// and on a press on the backdrop; the caller decides what closing means.
// Focus moves into the box when it opens.
export function Modal({
  open,
  heading,
  onClose,
  children,
  actions,
}: {
  open: boolean;
  heading: string;
  onClose: () => void;
  children: ReactNode;
  actions: ReactNode;
}) {
  const headingId = useId();
  const box = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    if (!open) return;
    box.current?.focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [open]);

  if (!open) return null;
  return (
    <div className="modal modal-open" role="dialog" aria-modal="true" aria-labelledby={headingId}>
      <div ref={box} tabIndex={-1} className="modal-box flex max-w-xl flex-col gap-4 outline-none">
        <h2 id={headingId} className="font-doc text-xl">
          {heading}
        </h2>
        {children}
        <div className="modal-action mt-0">{actions}</div>
      </div>
      <div className="modal-backdrop" data-testid="modal-backdrop" onClick={() => close.current()} />
    </div>
  );
}
