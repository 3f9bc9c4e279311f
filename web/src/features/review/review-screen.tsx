import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function ReviewScreen() {
  const { t } = useTranslation("review");
  return <ScreenPlaceholder heading={t("page.heading")} />;
}
