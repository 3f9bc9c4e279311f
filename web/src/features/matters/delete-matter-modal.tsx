import { useTranslation } from "react-i18next";
import { ConfirmModal } from "../../components/ui/confirm-modal";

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
      {withCaveat && <p className="text-xs text-ink-2">{t("list.deleteModal.caveat")}</p>}
    </ConfirmModal>
  );
}
