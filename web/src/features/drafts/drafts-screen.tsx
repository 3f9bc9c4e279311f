import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function DraftsScreen() {
  const { t } = useTranslation("drafting");
  return <ScreenPlaceholder heading={t("list.heading")} />;
}
