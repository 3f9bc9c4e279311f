import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { draftsApi, type SectionContent } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";
import { mergeSectionContent } from "./draft-view-cache";
import type { NewDraftInput } from "./new-draft-form";

// The draft reads and changes of the Drafts tab, the draft editor and the
// matter overview.

export function useMatterDrafts(matterId: string) {
  return useQuery({ queryKey: queryKeys.matterDrafts(matterId), queryFn: () => draftsApi.listDrafts(matterId) });
}

export function useDraftView(draftId: string) {
  return useQuery({ queryKey: queryKeys.draftView(draftId), queryFn: () => draftsApi.getDraftView(draftId) });
}

// Folds one progress event into the cached view of its draft.
export function mergeIntoCachedView(client: QueryClient, draftId: string, content: SectionContent): void {
  client.setQueryData(queryKeys.draftView(draftId), (view: Parameters<typeof mergeSectionContent>[0]) =>
    mergeSectionContent(view, content),
  );
}

export interface CreateDraftRequest extends NewDraftInput {
  run: boolean;
}

// Creates the draft, gives it its brief and sections one after another, and
// runs it when asked (which resolves only once every section has an
// outcome). A failing step ends the sequence; what the earlier steps made
// stays. Resolves with the new draft's id.
export async function createDraftSequence(matterId: string, request: CreateDraftRequest): Promise<string> {
  const draft = await draftsApi.createDraft(matterId, request.title);
  if (request.brief !== "") await draftsApi.setDraftBrief(draft.id, request.brief);
  for (const section of request.sections) {
    await draftsApi.addSection(draft.id, section.title, section.brief);
  }
  if (request.run) await draftsApi.runDraft(draft.id);
  return draft.id;
}

export function useCreateDraft(matterId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (request: CreateDraftRequest) => createDraftSequence(matterId, request),
    onSuccess: (draftId) => {
      void client.invalidateQueries({ queryKey: queryKeys.matterDrafts(matterId) });
      void client.invalidateQueries({ queryKey: queryKeys.draftView(draftId) });
    },
  });
}

export function useDeleteDraft(matterId: string) {
  return useChange((draftId: string) => draftsApi.deleteDraft(draftId), [queryKeys.matterDrafts(matterId)]);
}

export function useSetDraftBrief(draftId: string) {
  return useChange((brief: string) => draftsApi.setDraftBrief(draftId, brief), [queryKeys.draftView(draftId)]);
}

export function useAddSection(draftId: string) {
  return useChange(
    ({ title, brief }: { title: string; brief: string }) => draftsApi.addSection(draftId, title, brief),
    [queryKeys.draftView(draftId)],
  );
}

export function useEditSection(draftId: string) {
  return useChange(
    ({ sectionId, title, brief }: { sectionId: string; title: string; brief: string }) =>
      draftsApi.editSection(draftId, sectionId, title, brief),
    [queryKeys.draftView(draftId)],
  );
}

export function useEditSectionText(draftId: string) {
  return useChange(
    ({ sectionId, text }: { sectionId: string; text: string }) => draftsApi.editSectionText(draftId, sectionId, text),
    [queryKeys.draftView(draftId)],
  );
}

export function useRemoveSection(draftId: string) {
  return useChange((sectionId: string) => draftsApi.removeSection(draftId, sectionId), [queryKeys.draftView(draftId)]);
}

export function useRunDraft(draftId: string) {
  return useChange(() => draftsApi.runDraft(draftId), [queryKeys.draftView(draftId)]);
}

export function useRenderDraft(draftId: string) {
  return useChange(() => draftsApi.renderDraft(draftId), []);
}

export function useExportDraft(draftId: string) {
  return useChange((path: string) => draftsApi.exportDraft(draftId, path), []);
}
