import { useDocumentSearch } from "../../app/router";
import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function DocumentViewerScreen() {
  const { quote } = useDocumentSearch();
  return (
    <>
      <ScreenPlaceholder />
      {quote !== undefined && <blockquote className="px-6 font-doc text-ink-2">{quote}</blockquote>}
    </>
  );
}
