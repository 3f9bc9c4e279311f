import { Link } from "@tanstack/react-router";
import { FileText, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { useMainScrollRows } from "../../components/ui/main-scroll-rows";
import type { Document } from "../../lib/ipc";
import { formatSize } from "../../lib/format";
import { dayOf } from "../../lib/when";

// The matter's documents, oldest attachment first, each leading to its viewer.
export function AttachedDocuments({
  matterId,
  documents,
  detachingId,
  onDetach,
}: {
  matterId: string;
  documents: Document[];
  // The document whose detach is in flight, if any.
  detachingId: string | undefined;
  onDetach: (document: Document) => void;
}) {
  const { t } = useTranslation("documents");
  // A data room holds thousands of documents: only those near the view are built.
  const rows = useMainScrollRows<HTMLUListElement>(documents.length, 66, 8);
  return (
    <section className="flex flex-col gap-2">
      <h3 className="font-medium">{t("list.attached.heading")}</h3>
      {documents.length === 0 ? (
        <p className="text-ink-2">{t("list.attached.empty")}</p>
      ) : (
        <ul
          ref={rows.list}
          className="flex flex-col gap-2"
          style={{ paddingTop: rows.before, paddingBottom: rows.after }}
        >
          {rows.items.map(({ index }) => {
            const document = documents[index];
            return (
              <li
                key={document.id}
                ref={rows.measure}
                data-index={index}
                data-testid="document-row"
                className="flex items-center gap-3 rounded-box border border-line p-3"
              >
                <FileText aria-hidden="true" className="size-5 shrink-0 text-ink-3" />
                <Link
                  to="/matters/$matterId/documents/$documentId"
                  params={{ matterId, documentId: document.id }}
                  className="flex min-w-0 flex-1 flex-col"
                >
                  <span className="truncate font-medium">{document.title}</span>
                  <span className="font-record text-xs text-ink-3">
                    {t("list.attached.meta", {
                      kind: document.kind.toUpperCase(),
                      size: formatSize(document.sizeBytes),
                      date: dayOf(document.attachedAt),
                    })}
                  </span>
                </Link>
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={t("list.detach.ariaLabel", { title: document.title })}
                  loading={detachingId === document.id}
                  onClick={() => onDetach(document)}
                >
                  <X aria-hidden="true" className="size-4" />
                  {t("list.detach.button")}
                </Button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
