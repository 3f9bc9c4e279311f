import { useTranslation } from "react-i18next";
import { RemovalModal, type RemovalProps } from "../../components/ui/removal-modal";

// The question before a matter is deleted, from the roster (with the caveat
// on history) or from the matter's settings (without it).
export function DeleteMatterModal({ withCaveat, ...props }: RemovalProps & { withCaveat: boolean }) {
  const { t } = useTranslation("matters", { keyPrefix: "list.deleteModal" });
  return (
    <RemovalModal
      {...props}
      texts={{
        heading: t("heading"),
        cancel: t("cancel"),
        confirm: t("confirm"),
        body: t("body", { title: props.title }),
      }}
      notes={withCaveat && <p className="text-xs text-ink-2">{t("caveat")}</p>}
    />
  );
}
