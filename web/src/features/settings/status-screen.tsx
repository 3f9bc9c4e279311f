import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function StatusScreen() {
  const { t } = useTranslation("settings");
  return <ScreenPlaceholder heading={t("status.heading")} />;
}
