import { Link, useNavigate } from "@tanstack/react-router";
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import type { Draft } from "../../lib/ipc";
import { errorText } from "../../lib/error-text";
import { agoOf } from "../../lib/when";
import { useMatterId } from "../matters/matter-layout";
import { useDeleteDraft, useMatterDrafts } from "./api";
import { DeleteDraftModal } from "./delete-draft-modal";
import { NewDraftButton } from "./new-draft-dialog";

// A matter's Drafts tab: its drafts in the order the native side lists them
// (most recently changed first), a new one, and deleting one.
export default function DraftsScreen() {
  const { t } = useTranslation("drafting");
  const matterId = useMatterId();
  const navigate = useNavigate();
  const drafts = useMatterDrafts(matterId);
  const remove = useDeleteDraft(matterId);
  const [deleting, setDeleting] = useState<Draft>();

  const openEditor = (draftId: string) =>
    void navigate({ to: "/matters/$matterId/drafts/$draftId", params: { matterId, draftId } });

  if (drafts.isPending) return <p className="p-6 text-center text-ink-2">{t("list.loading")}</p>;
  if (drafts.isError) {
    return (
      <div role="alert" className="alert alert-error m-6">
        {t("list.error", { error: errorText(drafts.error, "") })}
      </div>
    );
  }

  const confirmDelete = async () => {
    if (deleting === undefined) return;
    try {
      await remove.mutateAsync(deleting.id);
      setDeleting(undefined);
    } catch {
      // Shown as a toast; the question stays.
    }
  };

  return (
    <section className="flex flex-col gap-4 p-6">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex max-w-2xl flex-col gap-1">
          <h2 className="font-doc text-2xl">{t("list.heading")}</h2>
          <p className="text-sm text-ink-2">{t("list.subheading")}</p>
        </div>
        <NewDraftButton matterId={matterId} onCreated={openEditor} />
      </header>
      {drafts.data.length === 0 ? (
        <div className="flex flex-col items-center gap-1 py-10 text-center">
          <p className="font-doc text-lg">{t("list.empty.title")}</p>
          <p className="text-ink-2">{t("list.empty.body")}</p>
        </div>
      ) : (
        <ul className="flex flex-col gap-2">
          {drafts.data.map((draft) => (
            <li
              key={draft.id}
              data-testid="draft-row"
              className="flex items-center gap-3 rounded-box border border-line p-3"
            >
              <Link
                to="/matters/$matterId/drafts/$draftId"
                params={{ matterId, draftId: draft.id }}
                className="flex min-w-0 flex-1 flex-col"
              >
                <span className="truncate font-medium">{draft.title}</span>
                <span className="font-record text-xs text-ink-3">
                  {t("list.sectionCount", { count: draft.sections.length })} ·{" "}
                  {t("list.updated", { when: agoOf(draft.updatedAt) })}
                </span>
              </Link>
              <Button
                variant="ghost"
                size="sm"
                aria-label={t("list.deleteButton", { title: draft.title })}
                onClick={() => setDeleting(draft)}
              >
                <Trash2 aria-hidden="true" className="size-4" />
              </Button>
            </li>
          ))}
        </ul>
      )}
      <DeleteDraftModal
        title={deleting?.title}
        busy={remove.isPending}
        onCancel={() => setDeleting(undefined)}
        onConfirm={() => void confirmDelete()}
      />
    </section>
  );
}
