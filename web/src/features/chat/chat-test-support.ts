import type { ChatMessage, Document, VerifiedCitation } from "../../lib/ipc";
import type { FakeBridge } from "../../test/fake-bridge";
import { emptyNative } from "../../test/render-app";
import { documentOf } from "../documents/documents-test-support";
import { summaryOf, withMatterStore } from "../matters/matters-test-support";

export function messageOf(
  id: string,
  role: ChatMessage["role"],
  content: string,
  citations: VerifiedCitation[] = [],
): ChatMessage {
  return { id, matterId: "m1", role, content, status: "completed", citations, createdAt: "2026-03-05T10:00:00Z" };
}

export function citationOf(
  number: number,
  verification: VerifiedCitation["verification"],
  documentId?: string,
  span?: string,
): VerifiedCitation {
  return {
    citation: {
      number,
      label: `[${number}]`,
      ...(documentId === undefined ? {} : { documentId }),
      ...(span === undefined ? {} : { span }),
    },
    verification,
  };
}

export const textDocument = (id: string, title: string): Document =>
  documentOf(id, `${title}.pdf`, {
    title,
    extraction: {
      pageCount: 1,
      outcome: { type: "text", paragraphs: [] },
      extractedAt: "2026-03-05T10:01:00Z",
    },
  });

// Matter m1 with its chat: the thread answers `thread` (a value or a
// function), the scope and documents as given.
export function chatNative(
  bridge: FakeBridge,
  setup: { thread: unknown; documents?: Document[]; scope?: string[]; playbooks?: unknown },
): FakeBridge {
  withMatterStore(emptyNative(bridge), [summaryOf("m1")]);
  const scope = { ids: setup.scope ?? [] };
  return bridge
    .answer("get_chat_thread", setup.thread)
    .answer("list_documents", setup.documents ?? [])
    .answer("list_workflows", setup.playbooks ?? [])
    .answer("get_chat_scope", () => ({ matterId: "m1", documentIds: [...scope.ids] }))
    .answer("set_chat_scope", ({ documentIds }: Record<string, unknown>) => {
      scope.ids = documentIds as string[];
      return null;
    });
}
