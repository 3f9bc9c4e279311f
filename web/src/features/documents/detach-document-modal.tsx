import { useTranslation } from "react-i18next";
import { RemovalModal, type RemovalProps } from "../../components/ui/removal-modal";

// The question before a document leaves the matter; the file itself stays.
export function DetachDocumentModal(props: RemovalProps) {
  const { t } = useTranslation("documents", { keyPrefix: "list.detach.modal" });
  return (
    <RemovalModal
      {...props}
      texts={{
        heading: t("heading"),
        cancel: t("cancel"),
        confirm: t("confirm"),
        body: t("body", { title: props.title }),
      }}
      notes={<p className="text-sm text-ink-2">{t("fileSafeNote")}</p>}
    />
  );
}
