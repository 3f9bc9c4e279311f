import { renderAsync } from "docx-preview";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button } from "../../components/ui/button";
import { chooseSavePath } from "../../lib/ipc";
import { errorText } from "../../lib/error-text";
import { exportPathBuilder } from "../../lib/export-path";
import { useMatter } from "../matters/api";
import { useExportDraft, useRenderDraft } from "./api";

// "Download .docx": saves the draft where the lawyer chooses (nothing is
// written when the dialog is cancelled), then shows the same document below.
export function DraftPreviewPanel({ matterId, draftId, title }: { matterId: string; draftId: string; title: string }) {
  const { t } = useTranslation("drafting");
  const exportPath = exportPathBuilder(useMatter(matterId).data?.matter);
  const exportDraft = useExportDraft(draftId);
  const render = useRenderDraft(draftId);
  const body = useRef<HTMLDivElement>(null);
  const styles = useRef<HTMLDivElement>(null);
  const [error, setError] = useState<string>();
  const [shown, setShown] = useState(false);

  const download = async () => {
    setError(undefined);
    // Failed commands reach the toast through the query cache; the dialog and
    // the renderer are told here.
    let inCommand = false;
    try {
      const path = await chooseSavePath(exportPath(title, "docx", "draft"), [
        { name: t("preview.docxFilter"), extensions: ["docx"] },
      ]);
      inCommand = true;
      if (path !== null) await exportDraft.mutateAsync(path);
      const bytes = await render.mutateAsync(undefined);
      inCommand = false;
      if (body.current === null || styles.current === null) return;
      body.current.replaceChildren();
      styles.current.replaceChildren();
      // The policy refuses blob: addresses, so images travel as data: URLs.
      await renderAsync(bytes.slice(), body.current, styles.current, {
        inWrapper: true,
        renderChanges: true,
        useBase64URL: true,
      });
      setShown(true);
    } catch (failure) {
      const text = errorText(failure, "");
      setError(text);
      if (!inCommand) toast.error(text);
    }
  };

  return (
    <section className="flex flex-col gap-3" aria-labelledby="draft-preview-heading">
      <div className="flex items-center justify-between gap-2">
        <h3 id="draft-preview-heading" className="font-doc text-lg">
          {t("preview.heading")}
        </h3>
        <Button loading={render.isPending} onClick={() => void download()}>
          {render.isPending ? t("preview.downloading") : t("preview.downloadButton")}
        </Button>
      </div>
      {error !== undefined && (
        <div role="alert" className="alert alert-error">
          {t("preview.renderError", { error })}
        </div>
      )}
      <div hidden={!shown} className="overflow-auto rounded-box border border-line" data-testid="draft-preview">
        <div ref={styles} hidden />
        <div ref={body} className="pn-docx-content" />
      </div>
    </section>
  );
}
