import { BookmarkPlus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { Field } from "../../components/ui/field";
import { Modal } from "../../components/ui/modal";
import { TextField } from "../../components/ui/text-field";
import { useSaveTableAsWorkflow } from "./api";

// "Save as playbook" and its dialog: keeps the table's columns as a playbook
// under a name and a description of what it asks.
export function SaveAsPlaybook({
  tableId,
  tableName,
  disabled,
}: {
  tableId: string;
  tableName: string;
  disabled: boolean;
}) {
  const { t } = useTranslation("tabular");
  const save = useSaveTableAsWorkflow(tableId);
  const [open, setOpen] = useState(false);
  const [saved, setSaved] = useState(false);
  const [name, setName] = useState("");
  const [body, setBody] = useState("");
  const [error, setError] = useState<string>();

  const openDialog = () => {
    setName(tableName);
    setBody("");
    setError(undefined);
    setSaved(false);
    save.reset();
    setOpen(true);
  };

  const submit = async () => {
    const playbook = { name: name.trim(), body: body.trim() };
    if (playbook.name === "") return setError(t("saveAsWorkflow.errors.nameRequired"));
    if (playbook.body === "") return setError(t("saveAsWorkflow.errors.descriptionRequired"));
    setError(undefined);
    try {
      await save.mutateAsync(playbook);
      setOpen(false);
      setSaved(true);
    } catch {
      // Shown as a toast; the dialog stays open.
    }
  };

  return (
    <>
      <Button variant="ghost" size="sm" disabled={disabled} onClick={openDialog}>
        <BookmarkPlus aria-hidden="true" className="size-4" />
        {saved ? t("saveAsWorkflow.saved") : t("saveAsWorkflow.action")}
      </Button>
      <Modal
        open={open}
        heading={t("saveAsWorkflow.heading")}
        onClose={() => setOpen(false)}
        actions={
          <>
            <Button variant="ghost" onClick={() => setOpen(false)}>
              {t("saveAsWorkflow.cancel")}
            </Button>
            <Button loading={save.isPending} onClick={() => void submit()}>
              {save.isPending ? t("saveAsWorkflow.saving") : t("saveAsWorkflow.submit")}
            </Button>
          </>
        }
      >
        <p className="text-ink-2">{t("saveAsWorkflow.intro")}</p>
        <TextField
          label={t("saveAsWorkflow.nameLabel")}
          hint={t("saveAsWorkflow.nameHint")}
          required
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <Field
          id="save-as-playbook-body"
          label={t("saveAsWorkflow.descriptionLabel")}
          hint={t("saveAsWorkflow.descriptionHint")}
        >
          <textarea
            id="save-as-playbook-body"
            className="textarea textarea-sm w-full"
            rows={3}
            aria-describedby="save-as-playbook-body-note"
            placeholder={t("saveAsWorkflow.descriptionPlaceholder")}
            value={body}
            onChange={(event) => setBody(event.target.value)}
          />
        </Field>
        {error !== undefined && (
          <p role="alert" className="alert alert-error text-sm">
            {error}
          </p>
        )}
      </Modal>
    </>
  );
}
