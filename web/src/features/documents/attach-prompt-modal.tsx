import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Modal } from "../../components/ui/modal";

// Offered once a folder is chosen that holds files still to attach.
export function AttachPromptModal({
  open,
  count,
  busy,
  onDismiss,
  onConfirm,
}: {
  open: boolean;
  count: number;
  busy: boolean;
  onDismiss: () => void;
  onConfirm: () => void;
}) {
  const { t } = useTranslation("documents");
  return (
    <Modal
      open={open}
      heading={t("list.attachAll.prompt.heading")}
      onClose={onDismiss}
      actions={
        <>
          <Button variant="ghost" onClick={onDismiss}>
            {t("list.attachAll.prompt.dismiss")}
          </Button>
          <Button loading={busy} onClick={onConfirm}>
            {t("list.attachAll.prompt.confirm")}
          </Button>
        </>
      }
    >
      <p>{t("list.attachAll.prompt.body", { count })}</p>
    </Modal>
  );
}
