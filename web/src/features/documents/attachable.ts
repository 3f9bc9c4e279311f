import type { Document, FileEntry } from "../../lib/ipc";

// Which folder files can still be attached, and which documents still wait
// for their text. Names compare exactly (case included), as the native side
// stores a document's source path as the file name it was given.

export function isAttachableKind(kind: FileEntry["kind"]): boolean {
  return kind === "pdf" || kind === "docx";
}

export function attachedNames(documents: readonly Document[]): Set<string> {
  return new Set(documents.map((document) => document.sourcePath));
}

// In listing order.
export function filesToAttach(files: readonly FileEntry[], attached: ReadonlySet<string>): FileEntry[] {
  return files.filter((file) => isAttachableKind(file.kind) && !attached.has(file.name));
}

// In list order (oldest attachment first).
export function unextractedIds(documents: readonly Document[]): string[] {
  return documents.filter((document) => document.extraction === undefined).map((document) => document.id);
}
