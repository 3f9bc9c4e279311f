import { getRouteApi } from "@tanstack/react-router";

export interface DocumentSearch {
  // A passage to find when the document opens.
  quote?: string;
}

// Keeps `quote` alone; any other search parameter is dropped. A quote that is
// not text is refused.
export function validateDocumentSearch(search: Record<string, unknown>): DocumentSearch {
  if (search.quote === undefined) return {};
  if (typeof search.quote !== "string") throw new Error("the quote to find must be text");
  return { quote: search.quote };
}

// Reached by its id, so the viewer needs nothing from the route tree that
// loads it.
const viewerRoute = getRouteApi("/matters/$matterId/documents/$documentId");

// The viewer's search as its route declares it. (The router's own search
// object also carries whatever else the address held.)
export function useDocumentSearch(): DocumentSearch {
  return viewerRoute.useSearch({ select: validateDocumentSearch });
}
