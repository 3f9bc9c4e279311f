import { toast } from "sonner";
import { NativeText } from "./native-text";
import { i18n } from "../../i18n";
import { errorText } from "../../lib/error-text";

// Every failed change, on any screen, ends here as an error toast.
export function showChangeFailure(error: unknown): void {
  toast.error(<NativeText text={errorText(error, i18n.t("error.generic"))} />);
}
