import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Modal } from "../../components/ui/modal";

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
    <Modal
      open={title !== undefined}
      heading={t("list.deleteModal.heading")}
      onClose={onCancel}
      actions={
        <>
          <Button variant="ghost" onClick={onCancel}>
            {t("list.deleteModal.cancel")}
          </Button>
          <Button className="btn-error" loading={busy} onClick={onConfirm}>
            {t("list.deleteModal.confirm")}
          </Button>
        </>
      }
    >
      <p>{t("list.deleteModal.body", { title })}</p>
    </Modal>
  );
}
