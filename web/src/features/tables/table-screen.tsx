import { useParams } from "@tanstack/react-router";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { errorText } from "../../lib/error-text";
import { useLandingFocus } from "../../lib/use-landing-focus";
import { useMatterDocuments } from "../documents/api";
import { useMatterId } from "../matters/matter-layout";
import { useGrid, useRunTable } from "./api";
import { CellDetailDialog, type CellDetail } from "./cell-detail-dialog";
import { ColumnBar } from "./column-bar";
import { ComparisonGrid } from "./comparison-grid";
import { ExportButtons } from "./export-buttons";
import { displayRows } from "./grid-cells";
import { SaveAsPlaybook } from "./save-as-playbook";
import { useTableCellEvents } from "./use-table-cell-events";

// One comparison table: its columns, its grid filling in live while a run
// goes on, its export and its saving as a playbook.
export default function TableScreen() {
  const { t } = useTranslation("tabular");
  const matterId = useMatterId();
  const tableId = useParams({ strict: false }).tableId ?? "";
  const grid = useGrid(tableId);
  const documents = useMatterDocuments(matterId);
  const run = useRunTable(tableId);
  const [detail, setDetail] = useState<CellDetail>();
  useTableCellEvents(tableId);

  const titles = useMemo(
    () => new Map((documents.data ?? []).map((document) => [document.id, document.title])),
    [documents.data],
  );
  const rows = useMemo(() => (grid.data ? displayRows(grid.data, titles) : []), [grid.data, titles]);

  // After Create and run, or a table card, the table's heading takes the focus.
  const heading = useLandingFocus<HTMLHeadingElement>(grid.isSuccess);

  if (grid.isPending) {
    return <p className="p-6 text-center text-ink-2">{t("detail.loading")}</p>;
  }
  if (grid.isError) {
    return (
      <div className="p-6">
        <div role="alert" className="alert alert-error">
          {t("detail.error", { error: errorText(grid.error, "") })}
        </div>
      </div>
    );
  }
  const table = grid.data.table;
  return (
    <section className="flex h-full min-h-0 flex-col gap-4 p-6 short:gap-2 short:px-4 short:py-3">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <h2 ref={heading} tabIndex={-1} className="font-doc text-xl outline-none">
          {table.name}
        </h2>
        <div className="flex flex-wrap items-start gap-2">
          <SaveAsPlaybook tableId={tableId} tableName={table.name} disabled={table.columns.length === 0} />
          <ExportButtons matterId={matterId} tableId={tableId} tableName={table.name} />
          <Button size="sm" loading={run.isPending} onClick={() => run.mutate(undefined)}>
            {run.isPending ? t("detail.running") : t("detail.runButton")}
          </Button>
        </div>
      </header>
      <ColumnBar tableId={tableId} columns={table.columns} />
      <ComparisonGrid matterId={matterId} columns={table.columns} rows={rows} onDetail={setDetail} />
      <CellDetailDialog matterId={matterId} detail={detail} onClose={() => setDetail(undefined)} />
    </section>
  );
}
