import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function DocumentsScreen() {
  const { t } = useTranslation("documents");
  return <ScreenPlaceholder heading={t("list.heading")} />;
}
