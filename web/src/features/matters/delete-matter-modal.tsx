import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Modal } from "../../components/ui/modal";

// The question before a matter is deleted, from the roster (with the caveat
// on history) or from the matter's settings (without it).
export function DeleteMatterModal({
  title,
  withCaveat,
  busy,
  onCancel,
  onConfirm,
}: {
  title: string | undefined;
  withCaveat: boolean;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const { t } = useTranslation("matters");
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
      {withCaveat && <p className="text-xs text-ink-2">{t("list.deleteModal.caveat")}</p>}
    </Modal>
  );
}
