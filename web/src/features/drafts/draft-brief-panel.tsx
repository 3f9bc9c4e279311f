import { Pencil } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { useSetDraftBrief } from "./api";

// What the whole document is about. Saved only on "Save brief", exactly as
// typed; after a save the lawyer is reminded that only a new run uses it.
export function DraftBriefPanel({ draftId, brief }: { draftId: string; brief: string | undefined }) {
  const { t } = useTranslation("drafting");
  const save = useSetDraftBrief(draftId);
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState("");
  const [saved, setSaved] = useState(false);

  const startEditing = () => {
    setText(brief ?? "");
    setSaved(false);
    setEditing(true);
  };

  const submit = async () => {
    try {
      await save.mutateAsync(text);
      setEditing(false);
      setSaved(true);
    } catch {
      // Shown as a toast; the text stays in the editor.
    }
  };

  return (
    <section className="flex flex-col gap-2 rounded-box border border-line p-4" aria-labelledby="draft-brief-heading">
      <div className="flex items-center justify-between gap-2">
        <h3 id="draft-brief-heading" className="font-doc text-lg">
          {t("brief.heading")}
        </h3>
        {!editing && (
          <Button variant="ghost" size="sm" onClick={startEditing}>
            <Pencil aria-hidden="true" className="size-4" />
            {t("brief.edit")}
          </Button>
        )}
      </div>
      {editing ? (
        <>
          <textarea
            className="textarea textarea-sm w-full"
            rows={5}
            aria-label={t("brief.heading")}
            placeholder={t("brief.placeholder")}
            disabled={save.isPending}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <div className="flex gap-2">
            <Button size="sm" loading={save.isPending} onClick={() => void submit()}>
              {save.isPending ? t("brief.saving") : t("brief.save")}
            </Button>
            <Button variant="ghost" size="sm" disabled={save.isPending} onClick={() => setEditing(false)}>
              {t("brief.cancel")}
            </Button>
          </div>
        </>
      ) : (
        <>
          {brief === undefined || brief === "" ? (
            <p className="text-sm text-ink-2">{t("brief.empty")}</p>
          ) : (
            <p className="whitespace-pre-line text-sm">{brief}</p>
          )}
          {saved && <p className="text-sm text-success">{t("brief.rerunHint")}</p>}
        </>
      )}
    </section>
  );
}
