import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import type { MatterStatus } from "../../lib/ipc";
import { statusDisplay } from "./jurisdictions";

export function MatterStatusBadge({ status }: { status: MatterStatus }) {
  const { t } = useTranslation("matters");
  const { label, variant } = statusDisplay[status];
  return (
    <Badge variant={variant} size="sm">
      {t(`status.${label}`)}
    </Badge>
  );
}
