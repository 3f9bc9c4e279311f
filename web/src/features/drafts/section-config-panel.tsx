import { Pencil, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { ConfirmModal } from "../../components/ui/confirm-modal";
import { TextField } from "../../components/ui/text-field";
import type { DraftSection } from "../../lib/ipc";
import { useAddSection, useEditSection, useRemoveSection } from "./api";
import { enterSubmits } from "./enter-submits";

// The draft's sections as chips, with one form that adds a section at the end
// or, after a pencil, edits one (which discards its drafted text).
export function SectionConfigPanel({ draftId, sections }: { draftId: string; sections: DraftSection[] }) {
  const { t } = useTranslation("drafting");
  const add = useAddSection(draftId);
  const edit = useEditSection(draftId);
  const remove = useRemoveSection(draftId);
  const [title, setTitle] = useState("");
  const [brief, setBrief] = useState("");
  const [editing, setEditing] = useState<DraftSection>();
  const [removing, setRemoving] = useState<DraftSection>();

  const clear = () => {
    setEditing(undefined);
    setTitle("");
    setBrief("");
  };

  const submit = async () => {
    const trimmedTitle = title.trim();
    const trimmedBrief = brief.trim();
    if (trimmedTitle === "" || trimmedBrief === "" || add.isPending || edit.isPending) return;
    try {
      if (editing !== undefined) {
        await edit.mutateAsync({ sectionId: editing.id, title: trimmedTitle, brief: trimmedBrief });
      } else {
        await add.mutateAsync({ title: trimmedTitle, brief: trimmedBrief });
      }
      clear();
    } catch {
      // Shown as a toast; the fields keep their text.
    }
  };

  const confirmRemove = async () => {
    if (removing === undefined) return;
    try {
      await remove.mutateAsync(removing.id);
      setRemoving(undefined);
    } catch {
      // Shown as a toast; the question stays.
    }
  };

  return (
    <section className="flex flex-col gap-3">
      {sections.length > 0 && (
        <ul className="flex flex-wrap gap-2">
          {sections.map((section) => (
            <li key={section.id} className="badge badge-outline h-auto gap-1 py-1" data-testid="section-chip">
              <span>{section.title}</span>
              <Button
                variant="ghost"
                size="sm"
                className="btn-xs"
                aria-label={t("sectionConfig.editButton", { title: section.title })}
                onClick={() => {
                  setEditing(section);
                  setTitle(section.title);
                  setBrief(section.brief);
                }}
              >
                <Pencil aria-hidden="true" className="size-3" />
              </Button>
              <Button
                variant="ghost"
                size="sm"
                className="btn-xs"
                aria-label={t("sectionConfig.removeButton", { title: section.title })}
                onClick={() => setRemoving(section)}
              >
                <Trash2 aria-hidden="true" className="size-3" />
              </Button>
            </li>
          ))}
        </ul>
      )}
      {editing !== undefined && (
        <p className="text-sm text-warning">{t("sectionConfig.editingNotice", { title: editing.title })}</p>
      )}
      <form
        className="flex flex-wrap items-end gap-2"
        onSubmit={(event) => event.preventDefault()}
        onKeyDown={enterSubmits(() => void submit())}
      >
        <div className="w-48">
          <TextField
            label={t("sectionConfig.titleLabel")}
            placeholder={t("sectionConfig.titlePlaceholder")}
            required
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
        </div>
        <div className="min-w-64 flex-1">
          <TextField
            label={t("sectionConfig.briefLabel")}
            placeholder={t("sectionConfig.briefPlaceholder")}
            required
            value={brief}
            onChange={(event) => setBrief(event.target.value)}
          />
        </div>
        <Button loading={add.isPending || edit.isPending} onClick={() => void submit()}>
          {editing !== undefined
            ? t("sectionConfig.saveButton")
            : add.isPending
              ? t("sectionConfig.adding")
              : t("sectionConfig.addButton")}
        </Button>
        {editing !== undefined && (
          <Button variant="ghost" onClick={clear}>
            {t("sectionConfig.cancelEdit")}
          </Button>
        )}
      </form>
      <ConfirmModal
        open={removing !== undefined}
        heading={t("sectionConfig.removeModal.heading")}
        cancelLabel={t("sectionConfig.removeModal.cancel")}
        confirmLabel={t("sectionConfig.removeModal.confirm")}
        busy={remove.isPending}
        onCancel={() => setRemoving(undefined)}
        onConfirm={() => void confirmRemove()}
      >
        <p>{t("sectionConfig.removeModal.body", { title: removing?.title })}</p>
      </ConfirmModal>
    </section>
  );
}
