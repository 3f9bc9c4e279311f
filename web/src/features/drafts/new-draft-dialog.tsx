import { Plus, X } from "lucide-react";
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Field } from "../../components/ui/field";
import { Modal } from "../../components/ui/modal";
import { TextField } from "../../components/ui/text-field";
import { useCreateDraft } from "./api";
import { enterSubmits } from "./enter-submits";
import { checkNewDraft, emptyRow, freshNewDraftForm, type NewDraftForm, type SectionRow } from "./new-draft-form";

// The New draft button and its dialog. Each opening starts from a fresh form.
// "Create and draft" keeps the dialog busy through the whole drafting run; a
// failed step keeps the dialog open with what was typed (the toast says why).
export function NewDraftButton({ matterId, onCreated }: { matterId: string; onCreated: (draftId: string) => void }) {
  const { t } = useTranslation("drafting");
  const create = useCreateDraft(matterId);
  const [open, setOpen] = useState(false);
  const [form, setForm] = useState<NewDraftForm>(freshNewDraftForm);
  const [error, setError] = useState<string>();
  const legendId = useId();

  const openDialog = () => {
    setForm(freshNewDraftForm());
    setError(undefined);
    create.reset();
    setOpen(true);
  };

  const submit = async (run: boolean) => {
    const checked = checkNewDraft(form);
    if (!checked.ok) {
      setError(t(`newDraft.errors.${checked.error}`));
      return;
    }
    setError(undefined);
    try {
      const draftId = await create.mutateAsync({ ...checked.input, run });
      setOpen(false);
      onCreated(draftId);
    } catch {
      // Shown as a toast by the query cache; the dialog stays.
    }
  };

  const setRow = (key: string, change: Partial<SectionRow>) =>
    setForm((current) => ({
      ...current,
      rows: current.rows.map((row) => (row.key === key ? { ...row, ...change } : row)),
    }));

  return (
    <>
      <Button onClick={openDialog}>
        <Plus size={16} aria-hidden="true" />
        {t("list.newButton")}
      </Button>
      <Modal
        open={open}
        heading={t("newDraft.heading")}
        onClose={() => setOpen(false)}
        actions={
          <>
            <Button variant="ghost" onClick={() => setOpen(false)}>
              {t("newDraft.cancel")}
            </Button>
            <Button variant="outline" disabled={create.isPending} onClick={() => void submit(false)}>
              {t("newDraft.saveOnly")}
            </Button>
            <Button loading={create.isPending} onClick={() => void submit(true)}>
              {create.isPending ? t("newDraft.submitting") : t("newDraft.submit")}
            </Button>
          </>
        }
      >
        <p className="text-sm text-ink-2">{t("newDraft.intro")}</p>
        <form
          className="flex flex-col gap-4"
          onSubmit={(event) => event.preventDefault()}
          onKeyDown={enterSubmits(() => {
            if (!create.isPending) void submit(true);
          })}
        >
          <TextField
            label={t("newDraft.titleLabel")}
            hint={t("newDraft.titleHint")}
            placeholder={t("newDraft.titlePlaceholder")}
            required
            value={form.title}
            onChange={(event) => setForm({ ...form, title: event.target.value })}
          />
          <Field id="new-draft-brief" label={t("newDraft.briefLabel")} hint={t("newDraft.briefHint")}>
            <textarea
              id="new-draft-brief"
              className="textarea textarea-sm w-full"
              rows={4}
              placeholder={t("newDraft.briefPlaceholder")}
              aria-describedby="new-draft-brief-note"
              value={form.brief}
              onChange={(event) => setForm({ ...form, brief: event.target.value })}
            />
          </Field>
          <fieldset className="flex flex-col gap-2" aria-describedby={`${legendId}-hint`}>
            <legend className="font-record text-xs uppercase tracking-wide text-ink-2">
              {t("newDraft.sectionsLabel")}
            </legend>
            <p id={`${legendId}-hint`} className="text-xs text-ink-2">
              {t("newDraft.sectionsHint")}
            </p>
            {form.rows.map((row, index) => (
              <div key={row.key} className="flex items-center gap-2" data-testid="new-draft-row">
                <input
                  className="input input-sm w-40 shrink-0"
                  aria-label={`${t("newDraft.sectionsLabel")} ${index + 1}`}
                  placeholder={t("newDraft.sectionTitlePlaceholder")}
                  value={row.title}
                  onChange={(event) => setRow(row.key, { title: event.target.value })}
                />
                <input
                  className="input input-sm min-w-0 flex-1"
                  aria-label={`${t("newDraft.sectionBriefPlaceholder")} ${index + 1}`}
                  placeholder={t("newDraft.sectionBriefPlaceholder")}
                  value={row.brief}
                  onChange={(event) => setRow(row.key, { brief: event.target.value })}
                />
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={t("newDraft.removeRow")}
                  disabled={form.rows.length === 1}
                  onClick={() => setForm({ ...form, rows: form.rows.filter((other) => other.key !== row.key) })}
                >
                  <X aria-hidden="true" className="size-4" />
                </Button>
              </div>
            ))}
            <Button
              variant="ghost"
              size="sm"
              className="self-start"
              onClick={() => setForm({ ...form, rows: [...form.rows, emptyRow()] })}
            >
              <Plus size={14} aria-hidden="true" />
              {t("newDraft.addRow")}
            </Button>
          </fieldset>
          {error !== undefined && (
            <p role="alert" className="text-sm text-error">
              {error}
            </p>
          )}
        </form>
      </Modal>
    </>
  );
}
