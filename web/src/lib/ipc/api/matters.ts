import type { Invoke } from "./invoke";
import type { MatterDetails, MatterSummary, NewMatter } from "../types";

export function createMattersApi(invoke: Invoke) {
  return {
    listMatters: (onPart?: (soFar: MatterSummary[]) => void) =>
      invoke("list_matters", {}, onPart as ((soFar: unknown[]) => void) | undefined) as Promise<MatterSummary[]>,
    getMatter: (matterId: string) => invoke("get_matter", { matterId }) as Promise<MatterSummary>,
    createMatter: (newMatter: NewMatter) => invoke("create_matter", { new: newMatter }) as Promise<string>,
    editMatter: (matterId: string, details: MatterDetails) =>
      invoke("edit_matter", { matterId, details }) as Promise<null>,
    closeMatter: (matterId: string) => invoke("close_matter", { matterId }) as Promise<null>,
    reopenMatter: (matterId: string) => invoke("reopen_matter", { matterId }) as Promise<null>,
    deleteMatter: (matterId: string) => invoke("delete_matter", { matterId }) as Promise<null>,
  };
}
