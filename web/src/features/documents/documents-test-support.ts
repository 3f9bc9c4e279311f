import type { Document, FileEntry, MatterSummary } from "../../lib/ipc";
import type { FakeBridge } from "../../test/fake-bridge";

export function fileOf(name: string, sizeBytes = 1536): FileEntry {
  const extension = name.slice(name.lastIndexOf(".") + 1).toLowerCase();
  const kind = extension === "pdf" || extension === "docx" || extension === "xlsx" ? extension : "other";
  return { name, kind, sizeBytes, modifiedAt: "2026-03-01T09:00:00Z" };
}

export function documentOf(id: string, sourcePath: string, overrides: Partial<Document> = {}): Document {
  return {
    id,
    matterId: "m1",
    title: sourcePath.replace(/\.[^.]+$/, ""),
    kind: sourcePath.endsWith(".docx") ? "docx" : "pdf",
    sourcePath,
    sizeBytes: 1536,
    attachedAt: "2026-03-05T10:00:00Z",
    ...overrides,
  };
}

export const extracted: Document["extraction"] = {
  pageCount: 1,
  outcome: { type: "text", paragraphs: [] },
  extractedAt: "2026-03-05T10:01:00Z",
};

// The folder and document commands of one matter over an in-memory folder,
// as the native side answers them (texts of its refusals included). The
// folder dialog answers `dialog` (a path, null for a cancel, or a function).
export function withDocumentStore(
  bridge: FakeBridge,
  matters: { matters: MatterSummary[] },
  initial: { folder: string; files: FileEntry[]; documents?: Document[]; dialog?: unknown },
) {
  const store = { files: structuredClone(initial.files), documents: structuredClone(initial.documents ?? []) };
  let next = store.documents.length + 1;
  const matter = () => matters.matters[0].matter;
  const attach = (sourcePath: string): string => {
    const file = store.files.find((f) => f.name === sourcePath);
    if (!file) throw `file not found in the trusted folder: ${sourcePath}`;
    if (file.kind !== "pdf" && file.kind !== "docx") throw "only PDF and DOCX files can be attached";
    if (store.documents.some((d) => d.sourcePath === sourcePath))
      throw `${sourcePath} is already attached to this matter`;
    const id = `d${next++}`;
    store.documents.push(documentOf(id, sourcePath, { matterId: matter().id, kind: file.kind }));
    matters.matters[0].documentCount = store.documents.length;
    return id;
  };
  bridge
    .answer("plugin:dialog|open", initial.dialog === undefined ? initial.folder : initial.dialog)
    .answer("trust_matter_directory", ({ path }: Record<string, unknown>) => {
      matter().trustedRoot = String(path);
      return null;
    })
    .answer("list_matter_files", () => (matter().trustedRoot === undefined ? [] : structuredClone(store.files)))
    .answer("list_documents", () => structuredClone(store.documents))
    .answer("get_document", ({ documentId }: Record<string, unknown>) => {
      const found = store.documents.find((d) => d.id === documentId);
      return found ? structuredClone(found) : Promise.reject("document not found");
    })
    .answer("attach_document", ({ sourcePath }: Record<string, unknown>) => {
      try {
        return attach(String(sourcePath));
      } catch (message) {
        return Promise.reject(message);
      }
    })
    .answer("attach_all_documents", () => {
      const outcome = { attached: 0, skipped: 0, failed: [] as { sourcePath: string; error: string }[] };
      for (const file of store.files) {
        if (file.kind !== "pdf" && file.kind !== "docx") continue;
        if (store.documents.some((d) => d.sourcePath === file.name)) outcome.skipped += 1;
        else {
          attach(file.name);
          outcome.attached += 1;
        }
      }
      return outcome;
    })
    .answer("detach_document", ({ documentId }: Record<string, unknown>) => {
      store.documents = store.documents.filter((d) => d.id !== documentId);
      return null;
    })
    .answer("extract_document", ({ documentId }: Record<string, unknown>) => {
      const found = store.documents.find((d) => d.id === documentId);
      if (found) found.extraction = extracted;
      return null;
    });
  // `attach` lets a test hold the answer of an attach and give it later.
  return Object.assign(store, { attach });
}
