import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function PlaybooksScreen() {
  const { t } = useTranslation("playbooks");
  return <ScreenPlaceholder heading={t("page.heading")} />;
}
