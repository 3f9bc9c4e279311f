import { Link, useNavigate, useParams } from "@tanstack/react-router";
import { ArrowLeft } from "lucide-react";
import { Suspense, lazy, useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import type { Document } from "../../lib/ipc";
import { errorText } from "../../lib/error-text";
import { useMatterId } from "../matters/matter-layout";
import { useDocumentSearch } from "./document-search";
import { useDocument, useDocumentBytes, useExtractDocument, useMatterDocuments, useReadScan } from "./api";
import { FailureNotice, ProcessingPanel, ScanNotice } from "./viewer/notices";
import { viewerBody } from "./viewer/viewer-body";

// Each renderer is loaded when a document of its kind is first shown.
const PdfView = lazy(() => import("./viewer/pdf-view").then((module) => ({ default: module.PdfView })));
const DocxView = lazy(() => import("./viewer/docx-view").then((module) => ({ default: module.DocxView })));

// One attached document: where its text extraction stands, and once read the
// document itself with a find bar. A `quote` in the route is found and shown.
export default function DocumentViewerScreen() {
  const { t } = useTranslation("documents");
  const matterId = useMatterId();
  const documentId = useParams({ strict: false }).documentId ?? "";
  const { quote } = useDocumentSearch();
  const document = useDocument(documentId);
  const extract = useExtractDocument(matterId);

  // One extraction per document for as long as this viewer is open; a failure
  // is toasted by the change itself and the processing panel stays.
  const extractedFor = useRef<string | undefined>(undefined);
  const loaded = document.data;
  useEffect(() => {
    if (!loaded || loaded.extraction || extractedFor.current === loaded.id) return;
    extractedFor.current = loaded.id;
    extract.mutate(loaded.id);
  }, [loaded, extract]);

  if (document.isPending) return <p className="p-6 text-center text-ink-2">{t("viewer.loading")}</p>;
  if (document.isError) {
    return (
      <div role="alert" className="alert alert-error m-6">
        {t("viewer.error", { error: errorText(document.error, "") })}
      </div>
    );
  }
  return <Viewer matterId={matterId} document={document.data} quote={quote} />;
}

function Viewer({ matterId, document, quote }: { matterId: string; document: Document; quote: string | undefined }) {
  const { t } = useTranslation("documents");
  return (
    <div className="flex h-full min-h-0 flex-col lg:grid lg:grid-cols-[minmax(0,1fr)_18rem]">
      <section className="flex min-h-0 min-w-0 flex-col">
        <header className="flex items-center gap-3 border-b border-line px-4 py-2">
          <Link to="/matters/$matterId/documents" params={{ matterId }} className="btn btn-ghost btn-sm shrink-0">
            <ArrowLeft aria-hidden="true" className="size-4" />
            {t("viewer.backLink")}
          </Link>
          <h2 className="min-w-0 flex-1 truncate font-doc text-lg" title={document.title}>
            {document.title}
          </h2>
          <DocumentSwitch matterId={matterId} current={document.id} />
        </header>
        <Body key={document.id} matterId={matterId} document={document} quote={quote} />
      </section>
      <aside className="hidden flex-col gap-2 border-l border-line p-4 lg:flex">
        <h3 className="font-doc">{t("viewer.citationsHeading")}</h3>
        {document.extraction ? (
          <p className="text-sm text-ink-2">{t("viewer.noCitations")}</p>
        ) : (
          <>
            <span>
              <Badge variant="flagged" size="sm">
                {t("viewer.processing.title")}
              </Badge>
            </span>
            <p className="text-sm text-ink-2">{t("viewer.extractionPending.citationsNote")}</p>
          </>
        )}
      </aside>
    </div>
  );
}

function Body({ matterId, document, quote }: { matterId: string; document: Document; quote: string | undefined }) {
  const body = viewerBody(document);
  const readScan = useReadScan(matterId);
  const bytes = useDocumentBytes(document.id, body.kind === "pdf" || body.kind === "docx");
  switch (body.kind) {
    case "processing":
      return <ProcessingPanel document={document} />;
    case "scan":
      return <ScanNotice reading={readScan.isPending} onRead={() => readScan.mutate(document.id)} />;
    case "failed":
      return <FailureNotice reason={body.reason} />;
    case "pdf":
    case "docx":
      return (
        <Suspense fallback={<Spinner />}>
          {body.kind === "pdf" ? <PdfView bytes={bytes} quote={quote} /> : <DocxView bytes={bytes} quote={quote} />}
        </Suspense>
      );
  }
}

function Spinner() {
  return (
    <div className="flex justify-center py-10">
      <span className="loading loading-spinner" aria-hidden="true" />
    </div>
  );
}

// The matter's documents by title; choosing one opens it without a quote.
function DocumentSwitch({ matterId, current }: { matterId: string; current: string }) {
  const { t } = useTranslation("documents");
  const documents = useMatterDocuments(matterId);
  const navigate = useNavigate();
  return (
    <select
      className="select select-sm w-48 shrink-0"
      aria-label={t("viewer.switchAriaLabel")}
      value={current}
      onChange={(event) =>
        void navigate({
          to: "/matters/$matterId/documents/$documentId",
          params: { matterId, documentId: event.target.value },
        })
      }
    >
      {(documents.data ?? []).map((entry) => (
        <option key={entry.id} value={entry.id}>
          {entry.title}
        </option>
      ))}
      {!documents.data?.some((entry) => entry.id === current) && <option value={current} hidden />}
    </select>
  );
}
