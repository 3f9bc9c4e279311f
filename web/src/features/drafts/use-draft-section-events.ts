import { useQueryClient } from "@tanstack/react-query";
import { useWebviewEvents, type EventHandler } from "../../lib/ipc";
import { mergeIntoCachedView } from "./api";

// Follows a run of `draftId` while its editor is on screen: each section's
// start, text or failure goes straight into the cached view. Events of other
// drafts are ignored; the warnings and the outline follow on the next read.
export function useDraftSectionEvents(draftId: string): void {
  const client = useQueryClient();
  const started: EventHandler<"draft-section-started"> = (event) => {
    if (event.draftId !== draftId) return;
    mergeIntoCachedView(client, draftId, { sectionId: event.sectionId, state: "generating" });
  };
  const done: EventHandler<"draft-section-done"> = (event) => {
    if (event.draftId !== draftId) return;
    mergeIntoCachedView(client, draftId, event.content);
  };
  const failed: EventHandler<"draft-section-failed"> = (event) => {
    if (event.draftId !== draftId) return;
    mergeIntoCachedView(client, draftId, { sectionId: event.sectionId, state: "error", error: event.error });
  };
  useWebviewEvents(draftId, [
    ["draft-section-started", started],
    ["draft-section-done", done],
    ["draft-section-failed", failed],
  ]);
}
