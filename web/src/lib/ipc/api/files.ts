import type { Invoke } from "./invoke";
import type { FileEntry } from "../types";

export function createFilesApi(invoke: Invoke) {
  return {
    trustMatterDirectory: (matterId: string, path: string) =>
      invoke("trust_matter_directory", { matterId, path }) as Promise<null>,
    listMatterFiles: (matterId: string) => invoke("list_matter_files", { matterId }) as Promise<FileEntry[]>,
  };
}
