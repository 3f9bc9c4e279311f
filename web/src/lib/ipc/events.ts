// The webview events the front end listens to, with their payloads as
// the screens read them. Payloads are typed, not checked: the native side is
// their only sender.
import type { ChatMessage, SectionContent, TabularCell } from "./types";

export interface EventPayloads {
  "chat-token": { matterId: string; messageId: string; token: string };
  "chat-completed": { matterId: string; message: ChatMessage };
  "chat-failed": { matterId: string; message: ChatMessage; error: string };
  "table-cell-started": { tableId: string; rowDocumentId: string; columnId: string };
  "table-cell-done": { tableId: string; cell: TabularCell };
  "table-cell-failed": { tableId: string; rowDocumentId: string; columnId: string; error: string };
  "draft-section-started": { draftId: string; sectionId: string };
  "draft-section-done": { draftId: string; content: SectionContent };
  "draft-section-failed": { draftId: string; sectionId: string; error: string };
  // Progress of a signed update being downloaded; only while one installs.
  "updater-progress": UpdaterProgress;
}

export type UpdaterProgress =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: Record<string, never> };

export type EventName = keyof EventPayloads;
export type EventHandler<E extends EventName> = (payload: EventPayloads[E]) => void;
export type Unlisten = () => void;
