import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function MatterOverviewScreen() {
  const { t } = useTranslation("matters");
  return <ScreenPlaceholder heading={t("detail.overview.heading")} />;
}
