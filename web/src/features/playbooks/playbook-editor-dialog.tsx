import { useEffect, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Field } from "../../components/ui/field";
import { Modal } from "../../components/ui/modal";
import { TextField } from "../../components/ui/text-field";
import type { Workflow } from "../../lib/ipc";
import { ColumnRowsFieldset } from "../../components/ui/column-rows-fieldset";
import { useCreateWorkflow, useEditWorkflowBody, useRenameWorkflow, useSetWorkflowColumns } from "./api";
import { blankRow, checkPlaybook, rowsOf, type ColumnRow, type EditorErrors } from "./playbook-rows";

// Creates a playbook, or edits one: its name, what it does, and an optional
// set of columns. Each opening starts from the playbook as stored (or empty).
// A failed step leaves the dialog open with what was typed; the toast says why.
export function PlaybookEditorDialog({
  open,
  editing,
  onClose,
}: {
  open: boolean;
  editing: Workflow | undefined;
  onClose: () => void;
}) {
  const { t } = useTranslation("playbooks");
  const create = useCreateWorkflow();
  const rename = useRenameWorkflow();
  const editBody = useEditWorkflowBody();
  const setColumns = useSetWorkflowColumns();
  const [name, setName] = useState("");
  const [body, setBody] = useState("");
  const [rows, setRows] = useState<ColumnRow[]>(() => [blankRow()]);
  const [errors, setErrors] = useState<EditorErrors>({});
  const busy = create.isPending || rename.isPending || editBody.isPending || setColumns.isPending;

  useEffect(() => {
    if (!open) return;
    setName(editing?.name ?? "");
    setBody(editing?.body ?? "");
    setRows(rowsOf(editing));
    setErrors({});
    for (const change of [create, rename, editBody, setColumns]) change.reset();
  }, [open, editing]); // Only an opening resets the dialog.

  const submit = async () => {
    const checked = checkPlaybook(name, body, rows);
    if (!checked.ok) return setErrors(checked.errors);
    setErrors({});
    try {
      if (editing) {
        await Promise.all([
          checked.name !== editing.name ? rename.mutateAsync({ id: editing.id, name: checked.name }) : null,
          checked.body !== editing.body ? editBody.mutateAsync({ id: editing.id, body: checked.body }) : null,
        ]);
        await setColumns.mutateAsync({ id: editing.id, columns: checked.columns });
      } else {
        const created = await create.mutateAsync({ name: checked.name, body: checked.body });
        if (checked.columns.length > 0) await setColumns.mutateAsync({ id: created.id, columns: checked.columns });
      }
      onClose();
    } catch {
      // Shown as a toast; the dialog stays open.
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLFormElement>) => {
    if (event.key === "Enter" && event.target instanceof HTMLInputElement) {
      event.preventDefault();
      void submit();
    }
  };

  return (
    <Modal
      open={open}
      heading={editing ? t("editor.editHeading") : t("editor.createHeading")}
      onClose={onClose}
      actions={
        <>
          <Button variant="ghost" onClick={onClose}>
            {t("editor.cancel")}
          </Button>
          <Button loading={busy} onClick={() => void submit()}>
            {busy ? t("editor.submitting") : editing ? t("editor.submitSave") : t("editor.submitCreate")}
          </Button>
        </>
      }
    >
      <form className="flex flex-col gap-4" onKeyDown={onKeyDown} onSubmit={(event) => event.preventDefault()}>
        <TextField
          label={t("editor.nameLabel")}
          placeholder={t("editor.namePlaceholder")}
          required
          value={name}
          error={errors.name && t(`editor.errors.${errors.name}`)}
          onChange={(event) => setName(event.target.value)}
        />
        <Field
          id="playbook-body"
          label={t("editor.bodyLabel")}
          required
          error={errors.body && t(`editor.errors.${errors.body}`)}
        >
          <textarea
            id="playbook-body"
            rows={6}
            required
            aria-invalid={errors.body !== undefined || undefined}
            aria-describedby={errors.body ? "playbook-body-note" : undefined}
            className={`textarea textarea-sm w-full ${errors.body ? "textarea-error" : ""}`}
            placeholder={t("editor.bodyPlaceholder")}
            value={body}
            onChange={(event) => setBody(event.target.value)}
          />
        </Field>
        <ColumnRowsFieldset
          rows={rows}
          setRows={setRows}
          newRow={blankRow}
          testId="playbook-column-row"
          labels={{
            legend: t("editor.columnsLabel"),
            hint: t("editor.columnsHint"),
            namePlaceholder: t("editor.columnNamePlaceholder"),
            promptPlaceholder: t("editor.columnPromptPlaceholder"),
            remove: t("editor.removeColumn"),
            add: t("editor.addColumn"),
          }}
        />
        {errors.columns && (
          <p role="alert" className="text-sm text-error">
            {t(`editor.errors.${errors.columns}`)}
          </p>
        )}
      </form>
    </Modal>
  );
}
