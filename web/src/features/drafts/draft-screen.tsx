import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function DraftScreen() {
  return <ScreenPlaceholder />;
}
