import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function ChatScreen() {
  const { t } = useTranslation("chat");
  return <ScreenPlaceholder heading={t("page.heading")} />;
}
