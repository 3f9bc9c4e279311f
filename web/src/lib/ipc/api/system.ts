import type { Invoke } from "./invoke";
import type { ActivityEntry, SystemStatus } from "../types";

export function createSystemApi(invoke: Invoke) {
  return {
    getSystemStatus: () => invoke("get_system_status", {}) as Promise<SystemStatus>,
    listActivity: () => invoke("list_activity", {}) as Promise<ActivityEntry[]>,
    revealLogs: () => invoke("reveal_logs", {}) as Promise<null>,
  };
}
