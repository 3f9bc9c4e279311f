import type { Document } from "../../lib/ipc";

export type UnselectableReason = "notExtracted" | "scanned" | "extractionFailed";

// Why a document cannot be ticked (it has no text the model could read yet);
// undefined for one that can.
// A scan that was read (outcome "ocr") can be ticked like a document read
// from its own text, though the native default scope leaves it out; its
// quotes then check as read from a scan.
export function unselectableReason(document: Document): UnselectableReason | undefined {
  const outcome = document.extraction?.outcome;
  if (outcome === undefined) return "notExtracted";
  if (outcome.type === "noTextLayer") return "scanned";
  if (outcome.type === "failed") return "extractionFailed";
  return undefined;
}

// How many listed documents the scope holds; ids of documents no longer
// listed do not count.
export function scopeCount(documents: readonly Document[], scope: readonly string[]): number {
  return documents.filter((document) => scope.includes(document.id)).length;
}

// The scope after ticking (appended, first occurrences kept) or unticking
// (one occurrence removed) `id`. Ids of documents not listed stay.
export function toggledScope(scope: readonly string[], id: string, ticked: boolean): string[] {
  if (ticked) return [...new Set([...scope, id])];
  const at = scope.indexOf(id);
  return at < 0 ? [...scope] : [...scope.slice(0, at), ...scope.slice(at + 1)];
}
