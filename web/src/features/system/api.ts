import { useQuery } from "@tanstack/react-query";
import { systemApi } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";

// The readiness banner and the version line follow changes made elsewhere;
// the poll pauses while the window is hidden.
const statusPollMs = 15_000;

export function useSystemStatus() {
  return useQuery({
    queryKey: queryKeys.systemStatus(),
    queryFn: systemApi.getSystemStatus,
    refetchInterval: statusPollMs,
  });
}

export function useActivity() {
  return useQuery({ queryKey: queryKeys.activity(), queryFn: systemApi.listActivity });
}

export function useRevealLogs() {
  return useChange(() => systemApi.revealLogs(), []);
}
