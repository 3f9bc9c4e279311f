import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { FixedRow, useFixedRows } from "../../components/ui/fixed-rows";
import type { TabularColumn } from "../../lib/ipc";
import { useWideLayout } from "../../lib/use-wide-layout";
import type { CellDetail } from "./cell-detail-dialog";
import { CellView } from "./cell-view";
import type { DisplayRow } from "./grid-cells";

const rowHeight = 44;

// The table's answers: a virtualised grid on wide windows (header and body
// scroll sideways together), a list of cards on narrow ones. A double-click
// on a cell asks for its detail; so does Enter on a row, for its first cell.
interface GridProps {
  matterId: string;
  columns: TabularColumn[];
  rows: DisplayRow[];
  onDetail: (detail: CellDetail) => void;
}

export function ComparisonGrid(props: GridProps) {
  const wide = useWideLayout();
  return wide ? <WideGrid {...props} /> : <GridCards {...props} />;
}

function WideGrid({ matterId, columns, rows, onDetail }: GridProps) {
  const { t } = useTranslation("tabular");
  const { scroller, totalHeight, items } = useFixedRows(rows.length, rowHeight);
  const template = useMemo(
    () => ({ gridTemplateColumns: `16rem repeat(${columns.length}, minmax(14rem, 1fr))` }),
    [columns.length],
  );
  const documentColumn = t("grid.documentColumn");
  // Enter on a row shows its first answer in full (its title when the table
  // has no column yet).
  const firstDetail = (row: DisplayRow): CellDetail => {
    const first = columns.at(0);
    if (!first) return { columnName: documentColumn, documentTitle: row.documentTitle };
    return { columnName: first.name, documentTitle: row.documentTitle, cell: row.cellsByColumnId.get(first.id) };
  };

  return (
    <div
      ref={scroller}
      role="table"
      aria-label={t("grid.ariaLabel")}
      aria-rowcount={rows.length + 1}
      className="min-h-40 flex-1 overflow-auto rounded-box border border-line"
    >
      <div role="rowgroup" className="sticky top-0 z-10 min-w-max bg-base-200">
        <div role="row" className="grid" style={template}>
          <div
            role="columnheader"
            tabIndex={0}
            className="truncate px-3 py-2 font-record text-xs uppercase tracking-wide"
          >
            {documentColumn}
          </div>
          {columns.map((column) => (
            <div
              key={column.id}
              role="columnheader"
              tabIndex={0}
              title={column.name}
              className="truncate px-3 py-2 font-record text-xs uppercase tracking-wide"
            >
              {column.name}
            </div>
          ))}
        </div>
      </div>
      <div role="rowgroup" className="relative min-w-max" style={{ height: totalHeight }}>
        {items.map((item) => {
          const row = rows[item.index];
          return (
            <FixedRow
              key={row.rowDocumentId}
              index={item.index}
              start={item.start}
              height={rowHeight}
              template={template}
              testId="grid-row"
              onOpen={() => onDetail(firstDetail(row))}
            >
              <div
                role="rowheader"
                title={row.documentTitle}
                className="flex items-center truncate px-3 font-medium"
                onDoubleClick={() => onDetail({ columnName: documentColumn, documentTitle: row.documentTitle })}
              >
                <span className="truncate">{row.documentTitle}</span>
              </div>
              {columns.map((column) => {
                const cell = row.cellsByColumnId.get(column.id);
                return (
                  <div
                    key={column.id}
                    role="cell"
                    title={cell?.value}
                    className="flex min-w-0 items-center px-3"
                    onDoubleClick={() => onDetail({ columnName: column.name, documentTitle: row.documentTitle, cell })}
                  >
                    <CellView matterId={matterId} cell={cell} />
                  </div>
                );
              })}
            </FixedRow>
          );
        })}
      </div>
    </div>
  );
}

function GridCards({ matterId, columns, rows }: GridProps) {
  return (
    <ul className="flex flex-col gap-2 overflow-y-auto">
      {rows.map((row) => (
        <li
          key={row.rowDocumentId}
          data-testid="grid-card"
          className="flex flex-col gap-2 rounded-box border border-line p-3"
        >
          <span className="font-medium">{row.documentTitle}</span>
          {columns.map((column) => (
            <div key={column.id} className="flex flex-col gap-0.5">
              <span className="font-record text-xs uppercase tracking-wide text-ink-3">{column.name}</span>
              <CellView matterId={matterId} cell={row.cellsByColumnId.get(column.id)} />
            </div>
          ))}
        </li>
      ))}
    </ul>
  );
}
