import { Link, useNavigate, useParams } from "@tanstack/react-router";
import { ArrowLeft } from "lucide-react";
import { Suspense, lazy, useEffect, useRef, type ReactNode } from "react";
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

  // The frame, with its switcher, stays in place from one document to the
  // next: only the body waits for the new one, so the keyboard stays on the
  // switcher and the next arrow key goes on to the next document.
  let body: ReactNode;
  if (document.isPending) body = <p className="p-6 text-center text-ink-2">{t("viewer.loading")}</p>;
  else if (document.isError) {
    body = (
      <div role="alert" className="alert alert-error m-6">
        {t("viewer.error", { error: errorText(document.error, "") })}
      </div>
    );
  } else body = <Body key={document.data.id} matterId={matterId} document={document.data} quote={quote} />;
  return (
    <Viewer matterId={matterId} documentId={documentId} document={document.data}>
      {body}
    </Viewer>
  );
}

// The two columns: the document with its header, and the side panel. Until
// the document is read, its title is the one the matter's list gives it.
function Viewer({
  matterId,
  documentId,
  document,
  children,
}: {
  matterId: string;
  documentId: string;
  document: Document | undefined;
  children: ReactNode;
}) {
  const { t } = useTranslation("documents");
  const documents = useMatterDocuments(matterId);
  const title = document?.title ?? documents.data?.find((entry) => entry.id === documentId)?.title ?? "";
  return (
    <div className="flex h-full min-h-0 flex-col lg:grid lg:grid-cols-[minmax(0,1fr)_18rem]">
      <section className="flex min-h-0 min-w-0 flex-col">
        <header className="flex items-center gap-3 border-b border-line px-4 py-2">
          <Link to="/matters/$matterId/documents" params={{ matterId }} className="btn btn-ghost btn-sm shrink-0">
            <ArrowLeft aria-hidden="true" className="size-4" />
            {t("viewer.backLink")}
          </Link>
          <h2 className="min-w-0 flex-1 truncate font-doc text-lg" title={title}>
            {title}
          </h2>
          <DocumentSwitch matterId={matterId} documents={documents.data} current={documentId} />
        </header>
        {children}
      </section>
      <aside className="hidden flex-col gap-2 border-l border-line p-4 lg:flex">
        <h3 className="font-doc">{t("viewer.citationsHeading")}</h3>
        {document && <CitationsNote document={document} />}
      </aside>
    </div>
  );
}

function CitationsNote({ document }: { document: Document }) {
  const { t } = useTranslation("documents");
  if (document.extraction) return <p className="text-sm text-ink-2">{t("viewer.noCitations")}</p>;
  return (
    <>
      <span>
        <Badge variant="flagged" size="sm">
          {t("viewer.processing.title")}
        </Badge>
      </span>
      <p className="text-sm text-ink-2">{t("viewer.extractionPending.citationsNote")}</p>
    </>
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
function DocumentSwitch({
  matterId,
  documents,
  current,
}: {
  matterId: string;
  documents: Document[] | undefined;
  current: string;
}) {
  const { t } = useTranslation("documents");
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
      {(documents ?? []).map((entry) => (
        <option key={entry.id} value={entry.id}>
          {entry.title}
        </option>
      ))}
      {!documents?.some((entry) => entry.id === current) && <option value={current} hidden />}
    </select>
  );
}
