import type { ReactNode } from "react";
import { Button } from "./button";
import { Modal } from "./modal";

// The question before something is removed: a way back, and the confirming
// button in the colour of destruction, busy while the removal runs. The
// caller keeps it open until the removal has succeeded.
export function ConfirmModal({
  open,
  heading,
  cancelLabel,
  confirmLabel,
  busy,
  onCancel,
  onConfirm,
  children,
}: {
  open: boolean;
  heading: string;
  cancelLabel: string;
  confirmLabel: string;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
  children: ReactNode;
}) {
  return (
    <Modal
      open={open}
      heading={heading}
      onClose={onCancel}
      actions={
        <>
          <Button variant="ghost" onClick={onCancel}>
            {cancelLabel}
          </Button>
          <Button className="btn-error" loading={busy} onClick={onConfirm}>
            {confirmLabel}
          </Button>
        </>
      }
    >
      {children}
    </Modal>
  );
}
