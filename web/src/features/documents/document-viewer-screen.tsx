import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function DocumentViewerScreen() {
  return <ScreenPlaceholder />;
}
