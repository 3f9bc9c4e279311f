import { Folder } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import type { Document } from "../../lib/ipc";
import { NativeText } from "../../components/ui/native-text";
import { errorText } from "../../lib/error-text";
import { useFirstRows } from "../../lib/query/first-rows";
import { queryKeys } from "../../lib/query/keys";
import { routeReadFreshMs } from "../../lib/query/query-client";
import { useMatter } from "../matters/api";
import { useMatterId } from "../matters/matter-layout";
import { useAttachAllDocuments, useAttachDocument, useDetachDocument, useMatterDocuments, useMatterFiles } from "./api";
import { AttachPromptModal } from "./attach-prompt-modal";
import { attachedNames, filesToAttach } from "./attachable";
import { AttachedDocuments } from "./attached-documents";
import { DetachDocumentModal } from "./detach-document-modal";
import { FolderFiles } from "./folder-files";
import { useChooseFolder } from "./use-choose-folder";

// A matter's Documents tab: its trusted folder, what the folder holds and
// which of those files are attached to the matter.
export default function DocumentsScreen() {
  const { t } = useTranslation("documents");
  const matterId = useMatterId();
  const summary = useMatter(matterId);
  const files = useMatterFiles(matterId, routeReadFreshMs);
  const documents = useMatterDocuments(matterId, routeReadFreshMs);
  // A data room's first documents, shown while the rest of its listing arrives.
  const firstRows = useFirstRows<Document>(queryKeys.matterDocuments(matterId));
  const attached = useMemo(() => attachedNames(documents.data ?? []), [documents.data]);
  const toAttach = filesToAttach(files.data ?? [], attached);

  const folder = useChooseFolder(matterId, attached);
  const attach = useAttachDocument(matterId);
  const attachAll = useAttachAllDocuments(matterId);
  const detach = useDetachDocument(matterId);
  const [detaching, setDetaching] = useState<Document>();

  const failed = [summary, files, documents].find((read) => read.isError);
  let body;
  if (summary.isPending || (documents.isPending && firstRows === undefined)) {
    body = <p className="text-center text-ink-2">{t("list.loading")}</p>;
  } else if (failed) {
    body = (
      <div role="alert" className="alert alert-error">
        <NativeText text={t("list.error", { error: errorText(failed.error, "") })} />
      </div>
    );
  } else if (summary.data?.matter.trustedRoot === undefined) {
    body = (
      <div className="flex flex-col items-center gap-3 py-10 text-center">
        <Folder aria-hidden="true" className="size-10 text-ink-3" />
        <h3 className="font-doc text-lg">{t("list.noFolder.title")}</h3>
        <p className="max-w-md text-ink-2">{t("list.noFolder.body")}</p>
        <Button loading={folder.trusting} onClick={() => void folder.choose()}>
          {t("list.noFolder.chooseButton")}
        </Button>
      </div>
    );
  } else {
    const root = summary.data.matter.trustedRoot;
    body = (
      <>
        <p className="flex min-w-0 items-baseline gap-2">
          <span className="shrink-0 font-record text-xs uppercase tracking-wide text-ink-3">
            {t("list.trustedRootLabel")}
          </span>
          <span className="truncate font-record text-sm" title={root}>
            {root}
          </span>
        </p>
        <AttachedDocuments
          matterId={matterId}
          documents={documents.data ?? firstRows ?? []}
          detachingId={detach.isPending ? detach.variables : undefined}
          onDetach={setDetaching}
        />
        {/* Which files are attached is known once the whole list is in. */}
        {files.data === undefined || documents.data === undefined ? (
          <section className="flex flex-col gap-2">
            <h3 className="font-medium">{t("list.folder.heading")}</h3>
            <p className="text-ink-2">{t("list.loading")}</p>
          </section>
        ) : (
          <FolderFiles
            files={files.data}
            attached={attached}
            toAttachCount={toAttach.length}
            attachingName={attach.isPending ? attach.variables : undefined}
            attachingAll={attachAll.isPending}
            onAttach={(name) => attach.mutate(name)}
            onAttachAll={() => attachAll.mutate()}
          />
        )}
      </>
    );
  }

  return (
    <section className="flex flex-col gap-6 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("list.heading")}</h2>
        <p className="text-ink-2">{t("list.subheading")}</p>
      </header>
      {body}
      <DetachDocumentModal
        title={detaching?.title}
        busy={detach.isPending}
        onCancel={() => setDetaching(undefined)}
        onConfirm={() => {
          if (detaching) detach.mutate(detaching.id, { onSettled: () => setDetaching(undefined) });
        }}
      />
      <AttachPromptModal
        open={folder.prompting}
        count={toAttach.length}
        busy={attachAll.isPending}
        onDismiss={folder.closePrompt}
        onConfirm={() => attachAll.mutate(undefined, { onSettled: folder.closePrompt })}
      />
    </section>
  );
}
