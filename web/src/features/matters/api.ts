import { queryOptions, useQuery } from "@tanstack/react-query";
import {
  draftsApi,
  mattersApi,
  reviewApi,
  type MatterDetails,
  type MatterSummary,
  type NewMatter,
} from "../../lib/ipc";
import { readShowingFirstRows } from "../../lib/query/first-rows";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";

// The roster: every matter with its counts. A roster of thousands arrives in
// parts; the roster screen shows the first ones meanwhile.
export const mattersQuery = () =>
  queryOptions({
    queryKey: queryKeys.matters(),
    queryFn: ({ queryKey }) =>
      readShowingFirstRows(queryKey, (onPart: (soFar: MatterSummary[]) => void) => mattersApi.listMatters(onPart)),
  });

// `staleTime` is for the roster, whose route starts the read (routeReadFreshMs).
export function useMatters(staleTime = 0) {
  return useQuery({ ...mattersQuery(), staleTime });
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

// The two reads of other screens whose sizes the matter workspace shows: the
// review and drafts screens share these keys.
export function useReviewRows(matterId: string) {
  return useQuery({ queryKey: queryKeys.reviewRows(matterId), queryFn: () => reviewApi.listReviewRows(matterId) });
}

export function useMatterDrafts(matterId: string) {
  return useQuery({ queryKey: queryKeys.matterDrafts(matterId), queryFn: () => draftsApi.listDrafts(matterId) });
}
