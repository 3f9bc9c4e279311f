import { useTranslation } from "react-i18next";
import { ConfirmModal } from "../../components/ui/confirm-modal";

// The question before a document leaves the matter; the file itself stays.
export function DetachDocumentModal({
  title,
  busy,
  onCancel,
  onConfirm,
}: {
  title: string | undefined;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const { t } = useTranslation("documents");
  return (
    <ConfirmModal
      open={title !== undefined}
      heading={t("list.detach.modal.heading")}
      cancelLabel={t("list.detach.modal.cancel")}
      confirmLabel={t("list.detach.modal.confirm")}
      busy={busy}
      onCancel={onCancel}
      onConfirm={onConfirm}
    >
      <p>{t("list.detach.modal.body", { title })}</p>
      <p className="text-sm text-ink-2">{t("list.detach.modal.fileSafeNote")}</p>
    </ConfirmModal>
  );
}
