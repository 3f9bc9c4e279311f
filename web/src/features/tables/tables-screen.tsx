import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function TablesScreen() {
  const { t } = useTranslation("tabular");
  return <ScreenPlaceholder heading={t("list.heading")} />;
}
