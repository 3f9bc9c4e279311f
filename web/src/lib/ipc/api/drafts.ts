import { checked } from "../checked";
import { draftSchema, draftSectionSchema, draftViewSchema, renderedDocxSchema } from "../schemas";
import type { Invoke } from "./invoke";

export function createDraftsApi(invoke: Invoke) {
  return {
    listDrafts: (matterId: string) => checked(draftSchema.array(), invoke("list_drafts", { matterId })),
    getDraftView: (draftId: string) => checked(draftViewSchema, invoke("get_draft_view", { draftId })),
    createDraft: (matterId: string, title: string) => checked(draftSchema, invoke("create_draft", { matterId, title })),
    setDraftBrief: (draftId: string, brief: string) => invoke("set_draft_brief", { draftId, brief }) as Promise<null>,
    addSection: (draftId: string, title: string, brief: string) =>
      checked(draftSectionSchema, invoke("add_section", { draftId, title, brief })),
    editSection: (draftId: string, sectionId: string, title: string, brief: string) =>
      invoke("edit_section", { draftId, sectionId, title, brief }) as Promise<null>,
    editSectionText: (draftId: string, sectionId: string, text: string) =>
      invoke("edit_section_text", { draftId, sectionId, text }) as Promise<null>,
    removeSection: (draftId: string, sectionId: string) =>
      invoke("remove_section", { draftId, sectionId }) as Promise<null>,
    deleteDraft: (draftId: string) => invoke("delete_draft", { draftId }) as Promise<null>,
    // Resolves only when every section of the run has finished.
    runDraft: (draftId: string) => invoke("run_draft", { draftId }) as Promise<null>,
    renderDraft: async (draftId: string) =>
      Uint8Array.from(await checked(renderedDocxSchema, invoke("render_draft", { draftId }))),
    exportDraft: (draftId: string, path: string) => invoke("export_draft", { draftId, path }) as Promise<null>,
  };
}
