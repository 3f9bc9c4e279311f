import { useTranslation } from "react-i18next";
import { RemovalModal, type RemovalProps } from "../../components/ui/removal-modal";

// The question before a draft and everything drafted for it go.
export function DeleteDraftModal(props: RemovalProps) {
  const { t } = useTranslation("drafting", { keyPrefix: "list.deleteModal" });
  return (
    <RemovalModal
      {...props}
      texts={{
        heading: t("heading"),
        cancel: t("cancel"),
        confirm: t("confirm"),
        body: t("body", { title: props.title }),
      }}
    />
  );
}
