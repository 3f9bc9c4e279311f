import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Modal } from "../../components/ui/modal";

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
    <Modal
      open={title !== undefined}
      heading={t("list.detach.modal.heading")}
      onClose={onCancel}
      actions={
        <>
          <Button variant="ghost" onClick={onCancel}>
            {t("list.detach.modal.cancel")}
          </Button>
          <Button className="btn-error" loading={busy} onClick={onConfirm}>
            {t("list.detach.modal.confirm")}
          </Button>
        </>
      }
    >
      <p>{t("list.detach.modal.body", { title })}</p>
      <p className="text-sm text-ink-2">{t("list.detach.modal.fileSafeNote")}</p>
    </Modal>
  );
}
