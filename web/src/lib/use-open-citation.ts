import { useNavigate } from "@tanstack/react-router";
import type { CitationRef } from "./ipc";

// What a citation chip does when pressed: opens the cited document in the
// viewer of `matterId` with the quote to find; a citation that names no
// document opens nothing (undefined).
export function useOpenCitation(): (matterId: string, citation: CitationRef) => (() => void) | undefined {
  const navigate = useNavigate();
  return (matterId, citation) => {
    const documentId = citation.documentId;
    if (documentId === undefined) return undefined;
    return () =>
      void navigate({
        to: "/matters/$matterId/documents/$documentId",
        params: { matterId, documentId },
        search: citation.span === undefined ? {} : { quote: citation.span },
      });
  };
}
