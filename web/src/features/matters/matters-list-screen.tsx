import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function MattersListScreen() {
  const { t } = useTranslation("matters");
  return <ScreenPlaceholder heading={t("list.heading")} />;
}
