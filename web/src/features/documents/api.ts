import {
  queryOptions,
  useMutation,
  useQuery,
  useQueryClient,
  type QueryClient,
  type QueryKey,
} from "@tanstack/react-query";
import { toast } from "sonner";
import { i18n } from "../../i18n";
import { documentsApi, filesApi, wasNotAnswered, type AttachAllOutcome, type Document } from "../../lib/ipc";
import { readShowingFirstRows } from "../../lib/query/first-rows";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";
import { unextractedIds } from "./attachable";
import { runExtractionQueue } from "./extraction-queue";

// The document reads and changes of every screen that shows a matter's
// documents (this tab, the viewer, chat and the tables).

// What the matter's trusted folder holds.
export const matterFilesQuery = (matterId: string) =>
  queryOptions({
    queryKey: queryKeys.matterFiles(matterId),
    queryFn: () => filesApi.listMatterFiles(matterId),
  });

// The matter's documents, each with its latest extraction. A data room's
// listing arrives in parts; the Documents tab shows the first ones meanwhile.
export const matterDocumentsQuery = (matterId: string) =>
  queryOptions({
    queryKey: queryKeys.matterDocuments(matterId),
    queryFn: ({ queryKey }) =>
      readShowingFirstRows(queryKey, (onPart: (soFar: Document[]) => void) =>
        documentsApi.listDocuments(matterId, onPart),
      ),
  });

// `staleTime` is for the screen whose route starts the read (routeReadFreshMs):
// it then takes that answer instead of asking again. Other screens read afresh
// when they open, as the background queue's texts do not mark the list stale.
export function useMatterFiles(matterId: string, staleTime = 0) {
  return useQuery({ ...matterFilesQuery(matterId), staleTime });
}

export function useMatterDocuments(matterId: string, staleTime = 0) {
  return useQuery({ ...matterDocumentsQuery(matterId), staleTime });
}

export function useDocument(documentId: string) {
  return useQuery({ queryKey: queryKeys.document(documentId), queryFn: () => documentsApi.getDocument(documentId) });
}

// A document's file, read once while the application runs: never stale and
// never dropped, so reopening a document does not read its file again.
// A failed read is not asked again at once: the file is gone or unreadable,
// or its bytes were dropped before the page took them, and waiting through
// retries only kept the viewer blank for seconds before it said so. Opening
// the document again reads it afresh.
export function useDocumentBytes(documentId: string, enabled: boolean) {
  return useQuery({
    queryKey: queryKeys.documentBytes(documentId),
    queryFn: async () => {
      let bytes: ArrayLike<number>;
      try {
        bytes = await documentsApi.readDocumentBytes(documentId);
      } catch (error) {
        throw wasNotAnswered(error) ? new Error(i18n.t("documents:viewer.fileNotRead")) : error;
      }
      // The application's bridge hands the file over as a byte array already.
      return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
    },
    enabled,
    retry: false,
    staleTime: Infinity,
    gcTime: Infinity,
    structuralSharing: false,
  });
}

// What every attach or detach changes: the documents, the folder listing
// (its attached marks), the matter's document count and the roster.
function matterRefreshSet(matterId: string): QueryKey[] {
  return [
    queryKeys.matterDocuments(matterId),
    queryKeys.matterFiles(matterId),
    queryKeys.matter(matterId),
    queryKeys.matters(),
  ];
}

function markStale(client: QueryClient, keys: readonly QueryKey[]): void {
  for (const queryKey of keys) void client.invalidateQueries({ queryKey });
}

// The document's record only: its bytes sit under the same prefix and stay
// as they were read.
function markDocumentStale(client: QueryClient, documentId: string): void {
  void client.invalidateQueries({ queryKey: queryKeys.document(documentId), exact: true });
}

// Runs in the background, unawaited, so it goes on after the tab is left.
function extractInBackground(client: QueryClient, ids: readonly string[]): void {
  void runExtractionQueue(ids, documentsApi.extractDocument, (documentId) => markDocumentStale(client, documentId));
}

export function useTrustFolder(matterId: string) {
  return useChange(
    (path: string) => filesApi.trustMatterDirectory(matterId, path),
    [queryKeys.matterFiles(matterId), queryKeys.matter(matterId)],
  );
}

// The follow-up work sits on the change itself rather than on one call of it,
// so it still happens when the screen is left while the command runs.
export function useAttachDocument(matterId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (sourcePath: string) => documentsApi.attachDocument(matterId, sourcePath),
    onSuccess: (documentId) => {
      markStale(client, matterRefreshSet(matterId));
      extractInBackground(client, [documentId]);
    },
  });
}

export function useAttachAllDocuments(matterId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: () => documentsApi.attachAllDocuments(matterId),
    onSuccess: (outcome) => {
      reportFailures(outcome);
      markStale(client, matterRefreshSet(matterId));
      void extractUnread(client, matterId);
    },
  });
}

// Attach all does not say which documents it made, so every document of the
// matter still without text is queued, read afresh after the attach.
async function extractUnread(client: QueryClient, matterId: string): Promise<void> {
  let documents;
  try {
    documents = await client.fetchQuery(matterDocumentsQuery(matterId));
  } catch {
    return; // They stay unread until the viewer or a later attach asks again.
  }
  extractInBackground(client, unextractedIds(documents));
}

// Only the files that could not be attached are worth a word; attached and
// skipped ones show in the lists.
function reportFailures({ failed }: AttachAllOutcome): void {
  if (failed.length === 0) return;
  toast.error(
    i18n.t("documents:list.attachAll.partialFailure", {
      count: failed.length,
      files: failed.map((failure) => failure.sourcePath).join(", "),
    }),
  );
}

export function useDetachDocument(matterId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (documentId: string) => documentsApi.detachDocument(documentId),
    onSuccess: (_result, documentId) => {
      markStale(client, matterRefreshSet(matterId));
      markDocumentStale(client, documentId);
    },
  });
}

export function useExtractDocument(matterId: string) {
  return useDocumentChange(matterId, documentsApi.extractDocument);
}

export function useReadScan(matterId: string) {
  return useDocumentChange(matterId, documentsApi.ocrDocument);
}

// A new text changes which quotes of the tables are found: the matter's
// flagged counts go stale with the document.
function useDocumentChange(matterId: string, run: (documentId: string) => Promise<void>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: (_result, documentId) => {
      markDocumentStale(client, documentId);
      void client.invalidateQueries({ queryKey: queryKeys.matters() });
      void refreshInList(client, matterId, documentId);
    },
  });
}

// A data room's list of documents runs to megabytes, each document carrying
// its whole text: after a change to one document, that one is read and put in
// its place in the kept list, which is then what a fresh list would be. The
// whole list is read again only when that is not sure: no list kept, a read of
// the list under way (it may have started before the change), the document
// not in it, or its own read failing.
async function refreshInList(client: QueryClient, matterId: string, documentId: string): Promise<void> {
  const listKey = queryKeys.matterDocuments(matterId);
  const wholeList = () => markStale(client, [listKey]);
  const kept = client.getQueryData<Document[]>(listKey);
  if (!kept?.some((document) => document.id === documentId) || client.isFetching({ queryKey: listKey }) > 0) {
    wholeList();
    return;
  }
  let fresh: Document;
  try {
    fresh = await client.fetchQuery({
      queryKey: queryKeys.document(documentId),
      queryFn: () => documentsApi.getDocument(documentId),
    });
  } catch {
    wholeList();
    return;
  }
  if (client.isFetching({ queryKey: listKey }) > 0) {
    wholeList();
    return;
  }
  client.setQueryData<Document[]>(listKey, (list) =>
    list?.map((document) => (document.id === documentId ? fresh : document)),
  );
}
