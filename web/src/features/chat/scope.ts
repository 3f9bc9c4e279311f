import type { Document } from "../../lib/ipc";

// The picker offers only documents read from their own text (outcome "text"):
// the rule by which the native side builds the default scope and picks the
// documents of a draft run and of a comparison table's rows. An OCR'd
// document is not offered and has no reason of its own to show; a scope
// stored with its id still gives its text to the model.
export function isSelectable(document: Document): boolean {
  return document.extraction?.outcome.type === "text";
}

export type UnselectableReason = "notExtracted" | "scanned" | "extractionFailed";

// Why a document cannot be ticked, when there is a reason to show.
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
