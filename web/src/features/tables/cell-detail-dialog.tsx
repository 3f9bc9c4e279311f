import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Modal } from "../../components/ui/modal";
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
  return (
    <Modal
      open={detail !== undefined}
      width="wide"
      label={t("grid.cellDetail")}
      eyebrow={detail?.columnName}
      heading={detail?.documentTitle ?? ""}
      backdropLabel={t("grid.close")}
      onClose={onClose}
      actions={
        <Button variant="ghost" onClick={onClose}>
          {t("grid.close")}
        </Button>
      }
    >
      <div className="max-h-[60vh] overflow-y-auto">
        {detail?.cell && <CellView matterId={matterId} cell={detail.cell} full />}
      </div>
    </Modal>
  );
}
