import type { Invoke } from "./invoke";
import type { AttachAllOutcome, Document, SpanMatch } from "../types";

export function createDocumentsApi(invoke: Invoke) {
  return {
    listDocuments: (matterId: string, onPart?: (soFar: Document[]) => void) =>
      invoke("list_documents", { matterId }, onPart as ((soFar: unknown[]) => void) | undefined) as Promise<Document[]>,
    getDocument: (documentId: string) => invoke("get_document", { documentId }) as Promise<Document>,
    attachDocument: (matterId: string, sourcePath: string) =>
      invoke("attach_document", { matterId, sourcePath }) as Promise<string>,
    attachAllDocuments: (matterId: string) => invoke("attach_all_documents", { matterId }) as Promise<AttachAllOutcome>,
    detachDocument: (documentId: string) => invoke("detach_document", { documentId }) as Promise<null>,
    // Both resolve once the outcome is recorded; the answer carries nothing
    // the screens use, so it is not passed on.
    extractDocument: (documentId: string) => invoke("extract_document", { documentId }).then(() => undefined),
    ocrDocument: (documentId: string) => invoke("ocr_document", { documentId }).then(() => undefined),
    readDocumentBytes: (documentId: string) =>
      invoke("read_document_bytes", { documentId }) as Promise<ArrayLike<number>>,
    findInRuns: (runs: string[], needle: string) => invoke("find_in_runs", { runs, needle }) as Promise<SpanMatch[]>,
    locateQuoteInRuns: (runs: string[], quote: string) =>
      invoke("locate_quote_in_runs", { runs, quote }) as Promise<SpanMatch | null>,
  };
}
