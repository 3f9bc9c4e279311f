import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import type { TabularCell } from "../../lib/ipc";
import { CellView } from "./cell-view";

export interface CellDetail {
  columnName: string;
  documentTitle: string;
  // Absent for the document column and for a cell the grid does not hold.
  cell?: TabularCell;
}

// A cell's answer in full, over the grid.
export function CellDetailDialog({
  matterId,
  detail,
  onClose,
}: {
  matterId: string;
  detail: CellDetail | undefined;
  onClose: () => void;
}) {
  const { t } = useTranslation("tabular");
  if (!detail) return null;
  return (
    <div className="modal modal-open" role="dialog" aria-modal="true" aria-label={t("grid.cellDetail")}>
      <div className="modal-box flex max-w-2xl flex-col gap-3">
        <p className="font-record text-xs uppercase tracking-wide text-ink-3">{detail.columnName}</p>
        <h2 className="font-doc text-lg break-all">{detail.documentTitle}</h2>
        <div className="max-h-[60vh] overflow-y-auto">
          {detail.cell && <CellView matterId={matterId} cell={detail.cell} full />}
        </div>
        <div className="modal-action mt-0">
          <Button variant="ghost" onClick={onClose}>
            {t("grid.close")}
          </Button>
        </div>
      </div>
      <button type="button" className="modal-backdrop" aria-label={t("grid.close")} onClick={onClose} />
    </div>
  );
}
