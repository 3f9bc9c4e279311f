import { useTranslation } from "react-i18next";
import { CitationChip } from "../../components/ui/citation-chip";
import type { TabularCell } from "../../lib/ipc";
import { useOpenCitation } from "../../lib/use-open-citation";

// One cell by its state; a cell the grid does not hold is "pending". In the
// grid a value stays on one line; `full` shows it whole with its line breaks.
export function CellView({ matterId, cell, full = false }: { matterId: string; cell?: TabularCell; full?: boolean }) {
  const { t } = useTranslation("tabular");
  const openCitation = useOpenCitation();
  const state = cell?.state ?? "pending";
  if (state === "pending") {
    return <span role="status" aria-label={t("grid.pending")} className="loading loading-dots loading-xs text-ink-3" />;
  }
  if (state === "generating") {
    return (
      <span
        role="status"
        aria-label={t("grid.generating")}
        className="loading loading-spinner loading-xs text-primary"
      />
    );
  }
  if (state === "error") {
    return (
      <span role="alert" className={`text-xs text-error ${full ? "whitespace-pre-wrap break-words" : "truncate"}`}>
        {cell?.error ?? t("grid.unknownError")}
      </span>
    );
  }
  const citation = cell?.citation;
  return (
    <span className={`flex min-w-0 items-baseline gap-1 ${full ? "flex-wrap" : ""}`}>
      <span className={full ? "whitespace-pre-wrap break-words" : "truncate"}>{cell?.value}</span>
      {citation && (
        <CitationChip number={citation.number} label={citation.label} onOpen={openCitation(matterId, citation)} />
      )}
    </span>
  );
}
