import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { Button, type ButtonVariant } from "./button";

const GAP_PX = 4;
const EDGE_PX = 8;

function itemsOf(menu: HTMLElement | null): HTMLElement[] {
  if (!menu) return [];
  return [...menu.querySelectorAll<HTMLElement>("[role=menuitem]")].filter(
    (item) => !(item as HTMLButtonElement).disabled && item.getAttribute("aria-disabled") !== "true",
  );
}

// Puts the menu under its button (or above it when the window has no room
// below), against the button's end edge or start edge, and never past the
// window's sides. The menu is in the top layer, so no scrolling box or
// dialog around the button clips it.
function place(menu: HTMLElement, button: HTMLElement, align: "start" | "end"): void {
  const anchor = button.getBoundingClientRect();
  const { width, height } = menu.getBoundingClientRect();
  const below = anchor.bottom + GAP_PX;
  const top =
    below + height > window.innerHeight - EDGE_PX && anchor.top - GAP_PX - height >= EDGE_PX
      ? anchor.top - GAP_PX - height
      : below;
  const wanted = align === "end" ? anchor.right - width : anchor.left;
  const left = Math.max(EDGE_PX, Math.min(wanted, window.innerWidth - width - EDGE_PX));
  menu.style.top = `${top}px`;
  menu.style.left = `${left}px`;
}

// A disclosure button with a menu under it. The menu closes on a pointer
// press outside it, on Escape (focus back on the button), and on Tab (focus
// moves on from the button). Arrow keys, Home and End move between its items;
// opening it from the keyboard or by a click puts focus on the first item
// (ArrowUp on the button: the last). Each item receives `close`, which shuts
// the menu and puts focus back on the button. `subject` names what the items
// act on where one menu is reused for another thing (a list row kept by its
// position): a menu open for one subject is shut before it could show
// another's items.
export function DropdownMenu({
  label,
  ariaLabel,
  buttonVariant = "ghost",
  align = "end",
  subject,
  children,
}: {
  label: ReactNode;
  ariaLabel?: string;
  buttonVariant?: ButtonVariant;
  align?: "start" | "end";
  subject?: string;
  children: (close: () => void) => ReactNode;
}) {
  const [open, setOpen] = useState<false | "first" | "last">(false);
  const [openSubject, setOpenSubject] = useState(subject);
  if (subject !== openSubject) {
    // Set while rendering, so the render with the new subject never commits open.
    setOpenSubject(subject);
    setOpen(false);
  }
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const close = useCallback(() => {
    setOpen(false);
    button.current?.focus();
  }, []);

  useLayoutEffect(() => {
    const element = menu.current;
    const trigger = button.current;
    if (!open || !element || !trigger) return;
    element.showPopover();
    const follow = () => place(element, trigger, align);
    follow();
    const items = itemsOf(element);
    for (const item of element.querySelectorAll<HTMLElement>("[role=menuitem]")) item.tabIndex = -1;
    (open === "last" ? items[items.length - 1] : items[0])?.focus();
    window.addEventListener("resize", follow);
    window.addEventListener("scroll", follow, true);
    return () => {
      window.removeEventListener("resize", follow);
      window.removeEventListener("scroll", follow, true);
    };
  }, [open, align]);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!root.current?.contains(target) && !menu.current?.contains(target)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown);
    return () => document.removeEventListener("pointerdown", onPointerDown);
  }, [open]);

  const onButtonKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setOpen(event.key === "ArrowDown" ? "first" : "last");
    }
  };

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const items = itemsOf(menu.current);
    const at = items.indexOf(document.activeElement as HTMLElement);
    const move = (index: number) => {
      event.preventDefault();
      items[(index + items.length) % items.length]?.focus();
    };
    switch (event.key) {
      case "ArrowDown":
        return move(at + 1);
      case "ArrowUp":
        return move(at < 0 ? -1 : at - 1);
      case "Home":
        return move(0);
      case "End":
        return move(-1);
      case "Escape":
        // Only the menu closes, not a dialog it sits in.
        event.preventDefault();
        event.stopPropagation();
        return close();
      case "Tab":
        if (event.shiftKey) event.preventDefault();
        return close();
    }
  };

  return (
    <div ref={root} className="relative inline-block">
      <Button
        ref={button}
        variant={buttonVariant}
        size="sm"
        aria-label={ariaLabel}
        aria-haspopup="menu"
        aria-expanded={open !== false}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((was) => (was ? false : "first"))}
        onKeyDown={onButtonKeyDown}
      >
        {label}
      </Button>
      {open && (
        <div
          ref={menu}
          id={menuId}
          role="menu"
          aria-label={ariaLabel}
          popover="manual"
          onKeyDown={onMenuKeyDown}
          className="fixed inset-auto m-0 w-52 rounded-box border border-line bg-base-200 p-1 text-base-content"
        >
          {children(close)}
        </div>
      )}
    </div>
  );
}
