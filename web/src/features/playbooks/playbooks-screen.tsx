import { Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { ConfirmModal } from "../../components/ui/confirm-modal";
import type { Workflow } from "../../lib/ipc";
import { errorText } from "../../lib/error-text";
import { agoOf } from "../../lib/when";
import { useDeleteWorkflow, useWorkflows } from "./api";
import { PlaybookEditorDialog } from "./playbook-editor-dialog";

// The Playbooks page: every playbook, latest change first, each editable and
// deletable, and the New playbook dialog.
export default function PlaybooksScreen() {
  const { t } = useTranslation("playbooks");
  const workflows = useWorkflows();
  const remove = useDeleteWorkflow();
  const [editor, setEditor] = useState<{ open: boolean; editing?: Workflow }>({ open: false });
  const [deleting, setDeleting] = useState<Workflow>();
  const openNew = () => setEditor({ open: true });

  if (workflows.isPending) return <p className="p-6 text-center text-ink-2">{t("list.loading")}</p>;
  if (workflows.isError) {
    return (
      <div className="p-6">
        <div role="alert" className="alert alert-error">
          {t("list.error", { error: errorText(workflows.error, "") })}
        </div>
      </div>
    );
  }

  const newButton = (
    <Button size="sm" onClick={openNew}>
      <Plus aria-hidden="true" className="size-4" />
      {t("list.newButton")}
    </Button>
  );
  return (
    <section className="flex flex-col gap-4 p-6">
      <header className="flex flex-col gap-3 sm:flex-row sm:items-start sm:justify-between">
        <div>
          <h1 className="font-doc text-2xl">{t("page.heading")}</h1>
          <p className="text-ink-2">{t("page.subheading")}</p>
        </div>
        <div>{newButton}</div>
      </header>
      {workflows.data.length === 0 ? (
        <div className="flex flex-col items-center gap-2 py-10 text-center">
          <p className="font-medium">{t("list.empty.title")}</p>
          <p className="text-ink-2">{t("list.empty.body")}</p>
          {newButton}
        </div>
      ) : (
        <ul className="flex flex-col gap-2">
          {workflows.data.map((workflow) => (
            <li
              key={workflow.id}
              data-testid="playbook-item"
              className="flex items-start gap-3 rounded-box border border-line p-3"
            >
              <div className="flex min-w-0 flex-1 flex-col gap-0.5">
                <div className="flex items-center gap-2">
                  <span className="font-medium">{workflow.name}</span>
                  {workflow.columns.length > 0 ? (
                    <Badge size="sm" variant="success">
                      {t("list.kind.columns", { count: workflow.columns.length })}
                    </Badge>
                  ) : (
                    <Badge size="sm">{t("list.kind.prompt")}</Badge>
                  )}
                </div>
                <span className="truncate text-sm text-ink-2">
                  {workflow.body.trim() === "" ? t("list.bodyPreviewEmpty") : workflow.body}
                </span>
                <span className="text-xs text-ink-3">{t("list.updated", { when: agoOf(workflow.updatedAt) })}</span>
              </div>
              <Button variant="ghost" size="sm" onClick={() => setEditor({ open: true, editing: workflow })}>
                <Pencil aria-hidden="true" className="size-4" />
                {t("list.editButton")}
              </Button>
              <Button variant="ghost" size="sm" onClick={() => setDeleting(workflow)}>
                <Trash2 aria-hidden="true" className="size-4" />
                {t("list.deleteButton")}
              </Button>
            </li>
          ))}
        </ul>
      )}
      <PlaybookEditorDialog open={editor.open} editing={editor.editing} onClose={() => setEditor({ open: false })} />
      <ConfirmModal
        open={deleting !== undefined}
        heading={t("deleteModal.heading")}
        cancelLabel={t("deleteModal.cancel")}
        confirmLabel={t("deleteModal.confirm")}
        busy={remove.isPending}
        onCancel={() => setDeleting(undefined)}
        onConfirm={() => {
          if (deleting) remove.mutate(deleting.id, { onSuccess: () => setDeleting(undefined) });
        }}
      >
        <p>{t("deleteModal.body", { name: deleting?.name ?? "" })}</p>
      </ConfirmModal>
    </section>
  );
}
