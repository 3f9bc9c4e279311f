import { ScreenPlaceholder } from "../../components/ui/screen-placeholder";

export default function TableScreen() {
  return <ScreenPlaceholder />;
}
