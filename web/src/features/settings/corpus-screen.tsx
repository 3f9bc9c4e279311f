import { useTranslation } from "react-i18next";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function CorpusScreen() {
  const { t } = useTranslation("settings");
  return <ScreenPlaceholder heading={t("corpus.heading")} />;
}
