import type { ReactNode } from "react";
import { ConfirmModal } from "./confirm-modal";

// What a screen passes to the question before one named thing goes: it is
// open while `title` (the name its body quotes) is set.
export interface RemovalProps {
  title: string | undefined;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

// The texts of one such question; `body` already names the thing.
export interface RemovalTexts {
  heading: string;
  cancel: string;
  confirm: string;
  body: string;
}

// The question before a named thing is deleted or detached: its body, then
// any notes on what stays.
export function RemovalModal({
  title,
  busy,
  onCancel,
  onConfirm,
  texts,
  notes,
}: RemovalProps & { texts: RemovalTexts; notes?: ReactNode }) {
  return (
    <ConfirmModal
      open={title !== undefined}
      heading={texts.heading}
      cancelLabel={texts.cancel}
      confirmLabel={texts.confirm}
      busy={busy}
      onCancel={onCancel}
      onConfirm={onConfirm}
    >
      <p>{texts.body}</p>
      {notes}
    </ConfirmModal>
  );
}
