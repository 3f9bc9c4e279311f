import { Trash2 } from "lucide-react";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { ConfirmModal } from "../../components/ui/confirm-modal";
import { SelectField } from "../../components/ui/select-field";
import { TextField } from "../../components/ui/text-field";
import type { ColumnFormat, TabularColumn } from "../../lib/ipc";
import { useAddColumn, useRemoveColumn } from "./api";
import { columnFormats } from "./column-formats";

// The table's columns as chips, each removable after a confirmation, and the
// form that adds one. A new column is not extracted until the next run.
export function ColumnBar({ tableId, columns }: { tableId: string; columns: TabularColumn[] }) {
  const { t } = useTranslation("tabular");
  const add = useAddColumn(tableId);
  const remove = useRemoveColumn(tableId);
  const [removing, setRemoving] = useState<TabularColumn>();
  const [name, setName] = useState("");
  const [prompt, setPrompt] = useState("");
  const [format, setFormat] = useState<ColumnFormat>("text");

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const column = { name: name.trim(), prompt: prompt.trim(), format };
    if (column.name === "" || column.prompt === "") return;
    try {
      await add.mutateAsync(column);
      setName("");
      setPrompt("");
      setFormat("text");
    } catch {
      // Shown as a toast; the fields keep what was typed.
    }
  };

  return (
    <div className="flex flex-col gap-3">
      {columns.length > 0 && (
        <ul className="flex flex-wrap gap-2">
          {columns.map((column) => (
            <li key={column.id} className="flex items-center gap-1 rounded-box border border-line py-1 pl-3 pr-1">
              <span className="font-medium">{column.name}</span>
              <span className="text-ink-3">({t(`columnConfig.format.${column.format}`)})</span>
              <Button
                variant="ghost"
                size="sm"
                aria-label={t("columnConfig.removeButton", { name: column.name })}
                onClick={() => setRemoving(column)}
              >
                <Trash2 aria-hidden="true" className="size-4" />
              </Button>
            </li>
          ))}
        </ul>
      )}
      {/* On one line once the tab (not the window) leaves the prompt room. */}
      <form className="flex flex-col gap-2 @2xl:flex-row @2xl:items-end" onSubmit={(event) => void submit(event)}>
        <div className="@2xl:w-48">
          <TextField
            label={t("columnConfig.nameLabel")}
            placeholder={t("columnConfig.namePlaceholder")}
            required
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </div>
        <div className="min-w-0 flex-1">
          <TextField
            label={t("columnConfig.promptLabel")}
            placeholder={t("columnConfig.promptPlaceholder")}
            required
            value={prompt}
            onChange={(event) => setPrompt(event.target.value)}
          />
        </div>
        <div className="@2xl:w-36">
          <SelectField
            label={t("columnConfig.formatLabel")}
            value={format}
            onChange={(event) => setFormat(event.target.value as ColumnFormat)}
          >
            {columnFormats.map((value) => (
              <option key={value} value={value}>
                {t(`columnConfig.format.${value}`)}
              </option>
            ))}
          </SelectField>
        </div>
        <button
          type="submit"
          className="btn btn-outline btn-sm"
          disabled={add.isPending}
          aria-busy={add.isPending || undefined}
        >
          {add.isPending && <span className="loading loading-spinner loading-xs" aria-hidden="true" />}
          {add.isPending ? t("columnConfig.adding") : t("columnConfig.addButton")}
        </button>
      </form>
      <ConfirmModal
        open={removing !== undefined}
        heading={t("columnConfig.removeModal.heading")}
        cancelLabel={t("columnConfig.removeModal.cancel")}
        confirmLabel={t("columnConfig.removeModal.confirm")}
        busy={remove.isPending}
        onCancel={() => setRemoving(undefined)}
        onConfirm={() => {
          if (removing) remove.mutate(removing.id, { onSuccess: () => setRemoving(undefined) });
        }}
      >
        <p>{t("columnConfig.removeModal.body", { name: removing?.name ?? "" })}</p>
      </ConfirmModal>
    </div>
  );
}
