import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { Button, type ButtonVariant } from "./button";

// A disclosure button with a menu under it. The menu closes on a pointer
// press outside it and on Escape, which returns focus to the button; each
// item receives `close` to shut it after acting.
export function DropdownMenu({
  label,
  ariaLabel,
  buttonVariant = "ghost",
  align = "end",
  children,
}: {
  label: ReactNode;
  ariaLabel?: string;
  buttonVariant?: ButtonVariant;
  align?: "start" | "end";
  children: (close: () => void) => ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menuId = useId();

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      setOpen(false);
      button.current?.focus();
    };
    document.addEventListener("pointerdown", onPointerDown);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [open]);

  return (
    <div ref={root} className="relative inline-block">
      <Button
        ref={button}
        variant={buttonVariant}
        size="sm"
        aria-label={ariaLabel}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((was) => !was)}
      >
        {label}
      </Button>
      {open && (
        <div
          id={menuId}
          role="menu"
          className={`absolute z-20 mt-1 w-52 rounded-box border border-line bg-base-200 p-1 ${
            align === "end" ? "right-0" : "left-0"
          }`}
        >
          {children(() => setOpen(false))}
        </div>
      )}
    </div>
  );
}
