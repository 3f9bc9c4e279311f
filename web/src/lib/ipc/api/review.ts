import type { Invoke } from "./invoke";
import type { ReviewRow } from "../types";

export function createReviewApi(invoke: Invoke) {
  return {
    listReviewRows: (matterId: string) => invoke("list_review_rows", { matterId }) as Promise<ReviewRow[]>,
  };
}
