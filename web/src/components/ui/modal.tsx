import { useId, useRef, type FormEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useModalDialog } from "./use-modal-dialog";

export interface ModalProps {
  open: boolean;
  heading: string;
  // Asked to close on Escape and on a press on the backdrop; the caller
  // decides what closing means.
  onClose: () => void;
  children: ReactNode;
  actions: ReactNode;
  // Makes the box a form: Enter in a field submits it, and so does the
  // action button of type "submit". The form checks nothing itself.
  onSubmit?: () => void;
  // 36rem at most, or 48rem for a box that holds a wide form or long text.
  width?: "normal" | "wide";
  // A line above the heading, in small upper-case record type: what the
  // heading belongs to.
  eyebrow?: string;
  // The dialog's accessible name when it is not the heading.
  label?: string;
  // Makes the backdrop a button of this name as well, for a box whose one
  // action is to close it.
  backdropLabel?: string;
}

// A modal box over a dimmed backdrop, on the platform's modal dialog: the
// rest of the window is inert while it is open, focus moves into it and
// returns to the opener when it closes. It lives at the end of the page, so
// it takes nothing (alignment, fonts) from where it is declared.
export function Modal(props: ModalProps) {
  if (!props.open) return null;
  return createPortal(<OpenModal {...props} />, document.body);
}

function OpenModal({
  heading,
  onClose,
  children,
  actions,
  onSubmit,
  width = "normal",
  eyebrow,
  label,
  backdropLabel,
}: ModalProps) {
  const headingId = useId();
  const dialog = useRef<HTMLDialogElement>(null);
  const handlers = useModalDialog(dialog, onClose);

  // On a short window only the middle scrolls: the heading and the actions
  // stay in view. (Its padding keeps the fields' focus rings unclipped.)
  // A heading that is one long word (a file name) breaks where it must.
  const content = (
    <>
      <div className="flex flex-col gap-1">
        {eyebrow !== undefined && <p className="font-record text-xs uppercase tracking-wide text-ink-3">{eyebrow}</p>}
        <h2 id={headingId} className="font-doc text-xl [overflow-wrap:anywhere]">
          {heading}
        </h2>
      </div>
      <div className="-m-1 flex min-h-0 flex-col gap-4 overflow-y-auto p-1">{children}</div>
      <div className="modal-action mt-0">{actions}</div>
    </>
  );
  const boxClass = `modal-box flex max-h-[calc(100vh-2rem)] ${width === "wide" ? "max-w-3xl" : "max-w-xl"} flex-col gap-4 overflow-hidden`;
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    // A modal declared inside another form must not submit that one too.
    event.stopPropagation();
    onSubmit?.();
  };

  return (
    <dialog
      ref={dialog}
      role="dialog"
      aria-modal="true"
      aria-labelledby={label === undefined ? headingId : undefined}
      aria-label={label}
      className="modal text-start text-base-content"
      {...handlers}
    >
      {onSubmit ? (
        <form noValidate className={boxClass} onSubmit={submit}>
          {content}
        </form>
      ) : (
        <div className={boxClass}>{content}</div>
      )}
      {backdropLabel === undefined ? (
        <div className="modal-backdrop" data-testid="modal-backdrop" onClick={onClose} />
      ) : (
        <button type="button" className="modal-backdrop" aria-label={backdropLabel} onClick={onClose} />
      )}
    </dialog>
  );
}
