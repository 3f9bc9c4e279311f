import { useNavigate } from "@tanstack/react-router";
import { useEffect, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Modal } from "../../components/ui/modal";
import { TextField } from "../../components/ui/text-field";
import type { ColumnFormat } from "../../lib/ipc";
import { useCreateComparison } from "./api";
import { columnFormats } from "./column-formats";
import { ColumnRowsFieldset } from "../../components/ui/column-rows-fieldset";
import { checkComparison, newQuestionRow, type ComparisonError, type QuestionRow } from "./new-comparison";
import { StartFromPlaybook } from "./start-from-playbook";

// Creates a table with its questions in one go, and runs it at once unless
// saved for later; or starts one from a playbook. Each opening starts afresh.
// A creation in progress goes on when the dialog is closed, and still opens
// the new table when it succeeds.
export function NewComparisonDialog({
  matterId,
  open,
  onClose,
}: {
  matterId: string;
  open: boolean;
  onClose: () => void;
}) {
  const { t } = useTranslation("tabular");
  const navigate = useNavigate();
  const create = useCreateComparison(matterId);
  const [name, setName] = useState("");
  const [rows, setRows] = useState<QuestionRow[]>(() => [newQuestionRow()]);
  const [error, setError] = useState<ComparisonError>();

  useEffect(() => {
    if (!open) return;
    setName("");
    setRows([newQuestionRow()]);
    setError(undefined);
    create.reset();
  }, [open]); // Only an opening resets the dialog.

  // Awaited here rather than through per-call callbacks, so that the new
  // table still opens when the dialog or the screen is gone by then.
  const submit = async (run: boolean) => {
    const checked = checkComparison(name, rows);
    if (!checked.ok) return setError(checked.error);
    setError(undefined);
    let tableId;
    try {
      tableId = await create.mutateAsync({ name: checked.name, columns: checked.columns, run });
    } catch {
      return; // Shown as a toast; the dialog keeps its contents.
    }
    onClose();
    await navigate({ to: "/matters/$matterId/tables/$tableId", params: { matterId, tableId } });
  };

  // Enter in a field submits as "Create and run".
  const onKeyDown = (event: KeyboardEvent<HTMLFormElement>) => {
    if (event.key === "Enter" && event.target instanceof HTMLInputElement) {
      event.preventDefault();
      void submit(true);
    }
  };

  return (
    <Modal
      width="wide"
      open={open}
      heading={t("newTable.heading")}
      onClose={onClose}
      actions={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t("newTable.cancel")}
          </Button>
          <Button variant="outline" disabled={create.isPending} onClick={() => void submit(false)}>
            {t("newTable.saveOnly")}
          </Button>
          <Button loading={create.isPending} onClick={() => void submit(true)}>
            {create.isPending ? t("newTable.submitting") : t("newTable.submit")}
          </Button>
        </>
      }
    >
      <p className="text-ink-2">{t("newTable.intro")}</p>
      <StartFromPlaybook matterId={matterId} onStarted={onClose} />
      <form className="flex flex-col gap-4" onKeyDown={onKeyDown} onSubmit={(event) => event.preventDefault()}>
        <TextField
          label={t("newTable.nameLabel")}
          hint={t("newTable.nameHint")}
          placeholder={t("newTable.namePlaceholder")}
          required
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <ColumnRowsFieldset
          rows={rows}
          setRows={setRows}
          newRow={newQuestionRow}
          testId="question-row"
          labels={{
            legend: t("newTable.columnsLabel"),
            hint: t("newTable.columnsHint"),
            namePlaceholder: t("newTable.columnNamePlaceholder"),
            promptPlaceholder: t("newTable.columnPromptPlaceholder"),
            remove: t("newTable.removeRow"),
            add: t("newTable.addRow"),
          }}
          extra={(row, change) => (
            <select
              className="select select-sm w-28 shrink-0"
              aria-label={t("newTable.formatLabel")}
              value={row.format}
              onChange={(event) => change({ format: event.target.value as ColumnFormat })}
            >
              {columnFormats.map((format) => (
                <option key={format} value={format}>
                  {t(`columnConfig.format.${format}`)}
                </option>
              ))}
            </select>
          )}
        />
        {error !== undefined && (
          <p role="alert" className="text-sm text-error">
            {t(`newTable.errors.${error}`)}
          </p>
        )}
      </form>
    </Modal>
  );
}
