import type { ColumnFormat } from "../../lib/ipc";

// The answer formats in the order every format list shows them; their
// labels are tabular:columnConfig.format.<format>.
export const columnFormats: readonly ColumnFormat[] = ["text", "yesNo", "date", "currency"];
