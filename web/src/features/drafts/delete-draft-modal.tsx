import { useTranslation } from "react-i18next";
import { ConfirmModal } from "../../components/ui/confirm-modal";

// The question before a draft and everything drafted for it go.
export function DeleteDraftModal({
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
  const { t } = useTranslation("drafting");
  return (
    <ConfirmModal
      open={title !== undefined}
      heading={t("list.deleteModal.heading")}
      cancelLabel={t("list.deleteModal.cancel")}
      confirmLabel={t("list.deleteModal.confirm")}
      busy={busy}
      onCancel={onCancel}
      onConfirm={onConfirm}
    >
      <p>{t("list.deleteModal.body", { title })}</p>
    </ConfirmModal>
  );
}
