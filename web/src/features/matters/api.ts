import { useQuery } from "@tanstack/react-query";
import { mattersApi, type MatterDetails, type NewMatter } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";

export function useMatters() {
  return useQuery({ queryKey: queryKeys.matters(), queryFn: mattersApi.listMatters });
}

export function useMatter(matterId: string) {
  return useQuery({ queryKey: queryKeys.matter(matterId), queryFn: () => mattersApi.getMatter(matterId) });
}

export function useCreateMatter() {
  return useChange((newMatter: NewMatter) => mattersApi.createMatter(newMatter), [queryKeys.matters()]);
}

export function useEditMatter(matterId: string) {
  return useChange((details: MatterDetails) => mattersApi.editMatter(matterId, details), [queryKeys.matters()]);
}

export function useCloseMatter() {
  return useChange(mattersApi.closeMatter, [queryKeys.matters()]);
}

export function useReopenMatter() {
  return useChange(mattersApi.reopenMatter, [queryKeys.matters()]);
}

export function useDeleteMatter() {
  return useChange(mattersApi.deleteMatter, [queryKeys.matters()]);
}
