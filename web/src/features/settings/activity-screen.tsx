import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function ActivityScreen() {
  const { t } = useTranslation("settings");
  return <ScreenPlaceholder heading={t("activity.heading")} />;
}
