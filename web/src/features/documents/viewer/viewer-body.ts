import type { Document } from "../../../lib/ipc";

export type ViewerBody =
  { kind: "processing" } | { kind: "pdf" } | { kind: "docx" } | { kind: "scan" } | { kind: "failed"; reason: string };

// What the viewer shows for a document: it depends only on where its
// extraction stands and on its kind.
export function viewerBody(document: Document): ViewerBody {
  const outcome = document.extraction?.outcome;
  if (!outcome) return { kind: "processing" };
  switch (outcome.type) {
    case "text":
    case "ocr":
      return { kind: document.kind === "pdf" ? "pdf" : "docx" };
    case "noTextLayer":
      return { kind: "scan" };
    case "failed":
      return { kind: "failed", reason: outcome.reason };
  }
}
