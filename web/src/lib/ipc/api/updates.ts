import type { Invoke } from "./invoke";
import type { FallbackUpdate } from "../types";

export function createUpdatesApi(invoke: Invoke) {
  return {
    checkUpdateFallback: () => invoke("check_update_fallback", {}) as Promise<FallbackUpdate | null>,
  };
}
