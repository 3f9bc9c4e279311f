import { AlertTriangle, ScanLine } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../components/ui/button";
import type { Document } from "../../../lib/ipc";
import { formatDateTime, formatSize } from "../../../lib/format";

// What the viewer shows in place of the document while it has no text yet,
// when it is a scan and when it could not be read.

export function ProcessingPanel({ document }: { document: Document }) {
  const { t } = useTranslation("documents");
  const rows: [string, string, string?][] = [
    [t("viewer.extractionPending.kindLabel"), document.kind.toUpperCase()],
    [t("viewer.extractionPending.sizeLabel"), formatSize(document.sizeBytes)],
    [t("viewer.extractionPending.attachedAtLabel"), formatDateTime(document.attachedAt)],
    [t("viewer.extractionPending.sourcePathLabel"), document.sourcePath, document.sourcePath],
  ];
  return (
    <div className="flex flex-col items-center gap-3 p-10 text-center">
      <span className="loading loading-spinner" aria-hidden="true" />
      <h3 className="font-doc text-lg">{t("viewer.processing.title")}</h3>
      <p className="max-w-md text-ink-2">{t("viewer.processing.body")}</p>
      <table className="table-sm table w-auto text-left">
        <tbody>
          {rows.map(([label, value, title]) => (
            <tr key={label}>
              <th className="font-record text-xs text-ink-3 uppercase">{label}</th>
              <td className="max-w-xs truncate" title={title}>
                {value}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function ScanNotice({ reading, onRead }: { reading: boolean; onRead: () => void }) {
  const { t } = useTranslation("documents");
  return (
    <div className="flex flex-col items-center gap-3 p-10 text-center">
      <ScanLine aria-hidden="true" className="size-10 text-warning" />
      <h3 className="font-doc text-lg">{t("viewer.scanned.title")}</h3>
      <p className="max-w-md text-ink-2">{t("viewer.scanned.body")}</p>
      <Button loading={reading} onClick={onRead}>
        {reading ? t("viewer.scanned.reading") : t("viewer.scanned.read")}
      </Button>
      <p className="max-w-md text-sm text-ink-3">{t("viewer.scanned.caveat")}</p>
    </div>
  );
}

export function FailureNotice({ reason }: { reason: string }) {
  const { t } = useTranslation("documents");
  return (
    <div className="flex flex-col items-center gap-3 p-10 text-center">
      <AlertTriangle aria-hidden="true" className="size-10 text-error" />
      <h3 className="font-doc text-lg">{t("viewer.failed.title")}</h3>
      <p className="max-w-md whitespace-pre-wrap text-ink-2">{reason}</p>
    </div>
  );
}
