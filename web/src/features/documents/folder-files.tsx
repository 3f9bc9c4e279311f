import { CheckCircle2, FileText } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { useMainScrollRows } from "../../components/ui/main-scroll-rows";
import type { FileEntry } from "../../lib/ipc";
import { formatSize } from "../../lib/format";
import { isAttachableKind } from "./attachable";

// What the trusted folder holds, in the folder's own order, with a way to
// attach each PDF or DOCX that is not attached yet, or all of them at once.
export function FolderFiles({
  files,
  attached,
  toAttachCount,
  attachingName,
  attachingAll,
  onAttach,
  onAttachAll,
}: {
  files: FileEntry[];
  attached: ReadonlySet<string>;
  toAttachCount: number;
  // The file of the latest attach while it is in flight.
  attachingName: string | undefined;
  attachingAll: boolean;
  onAttach: (name: string) => void;
  onAttachAll: () => void;
}) {
  const { t } = useTranslation("documents");
  // A folder can hold thousands of files: only those near the view are built.
  const rows = useMainScrollRows<HTMLUListElement>(files.length, 66, 8);
  return (
    <section className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 className="font-medium">{t("list.folder.heading")}</h3>
        {toAttachCount > 0 && (
          <Button variant="outline" size="sm" loading={attachingAll} onClick={onAttachAll}>
            {t("list.attachAll.button", { count: toAttachCount })}
          </Button>
        )}
      </div>
      {files.length === 0 ? (
        <p className="text-ink-2">{t("list.empty")}</p>
      ) : (
        <ul
          ref={rows.list}
          className="flex flex-col gap-2"
          style={{ paddingTop: rows.before, paddingBottom: rows.after }}
        >
          {rows.items.map(({ index }) => {
            const file = files[index];
            return (
              <li
                key={file.name}
                ref={rows.measure}
                data-index={index}
                data-testid="file-row"
                className="flex items-center gap-3 rounded-box border border-line p-3"
              >
                <FileText aria-hidden="true" className="size-5 shrink-0 text-ink-3" />
                <div className="flex min-w-0 flex-1 flex-col">
                  <span className="truncate">{file.name}</span>
                  <span className="font-record text-xs text-ink-3">
                    {t("list.fileMeta", { kind: file.kind.toUpperCase(), size: formatSize(file.sizeBytes) })}
                  </span>
                </div>
                <FileAction
                  attached={attached.has(file.name)}
                  attachable={isAttachableKind(file.kind)}
                  busy={attachingName === file.name}
                  onAttach={() => onAttach(file.name)}
                />
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

function FileAction({
  attached,
  attachable,
  busy,
  onAttach,
}: {
  attached: boolean;
  attachable: boolean;
  busy: boolean;
  onAttach: () => void;
}) {
  const { t } = useTranslation("documents");
  if (attached) {
    return (
      <Badge variant="success" size="sm">
        <CheckCircle2 aria-hidden="true" className="size-3" />
        {t("list.attach.attachedBadge")}
      </Badge>
    );
  }
  if (attachable) {
    return (
      <Button variant="outline" size="sm" loading={busy} onClick={onAttach}>
        {t("list.attach.button")}
      </Button>
    );
  }
  // A disabled button takes no pointer, so its wrapper carries the tooltip.
  const reason = t("list.attach.unattachableTooltip");
  return (
    <span title={reason}>
      <Button variant="outline" size="sm" disabled>
        {t("list.attach.button")}
      </Button>
    </span>
  );
}
