// The kinds the activity list names: every kind the native side sends but a
// draft's brief, which has no text of its own. That one, and any kind a later
// build adds, reads as "Something happened".
export const knownActivityKinds = [
  "matterCreated",
  "matterEdited",
  "matterClosed",
  "matterReopened",
  "matterDeleted",
  "folderTrusted",
  "documentAttached",
  "documentRead",
  "documentDetached",
  "draftCreated",
  "draftDeleted",
  "sectionAdded",
  "sectionEdited",
  "sectionRemoved",
  "sectionStarted",
  "sectionDrafted",
  "sectionFilledIn",
  "sectionFailed",
  "chatTurn",
] as const;

export type ActivityKind = (typeof knownActivityKinds)[number] | "unknown";

export function activityKind(kind: string): ActivityKind {
  return (knownActivityKinds as readonly string[]).includes(kind) ? (kind as ActivityKind) : "unknown";
}
